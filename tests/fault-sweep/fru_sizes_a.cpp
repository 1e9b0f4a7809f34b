// The sizes of model A's FRU records (the records of the two models differ
// in their part-number room and cannot share a translation unit).
#include "sweep.hpp"

#include "x86_64_tarn_m71_q5/fru.h"

namespace sweep
{

FruSizes fru_sizes_a()
{
    return {sizeof(fru_fan_info), sizeof(fru_psu_info)};
}

} // namespace sweep
