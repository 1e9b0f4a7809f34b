// The sizes of model B's FRU records, and each model's.
#include "sweep.hpp"

#include "x86_64_tarn_m73_q6/fru.h"

namespace sweep
{

FruSizes fru_sizes_a();

FruSizes fru_sizes(Model model)
{
    if (model == Model::a)
        return fru_sizes_a();
    return {sizeof(fru_fan_info), sizeof(fru_psu_info)};
}

} // namespace sweep
