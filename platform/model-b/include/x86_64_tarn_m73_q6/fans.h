/*
 * Fan tables of the model-B library (tarn/fans.h): the fans' template rows,
 * the chassis fans' controllers on bus 11 ("11-002a", "11-0029") and the
 * trays' FRU EEPROMs ("11-0053", "11-0052", "11-0051").
 */
#ifndef X86_64_TARN_M73_Q6_FANS_H
#define X86_64_TARN_M73_Q6_FANS_H

#include "tarn/fans.h"

#endif
