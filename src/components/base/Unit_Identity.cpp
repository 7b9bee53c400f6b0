/*
 * Keeps one process-wide counter that index holders compare for inequality.
 */
#include "base/Unit_Identity.h"

namespace {
quint64 generation = 0;
}

quint64 UnitIdentityGeneration()
{
    return generation;
}

void UnitIdentityChanged()
{
    ++generation;
}
