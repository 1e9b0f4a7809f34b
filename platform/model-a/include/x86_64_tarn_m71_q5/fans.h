/*
 * Fan tables of the model-A library (tarn/fans.h): the fans' template rows,
 * the chassis fans' controllers on bus 3 ("3-002a", "3-0029") and the
 * trays' FRU EEPROMs ("3-0053", "3-0052", "3-0051").
 */
#ifndef X86_64_TARN_M71_Q5_FANS_H
#define X86_64_TARN_M71_Q5_FANS_H

#include "tarn/fans.h"

#endif
