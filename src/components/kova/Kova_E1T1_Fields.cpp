#include "kova/Kova_E1T1_Fields.h"

namespace e1t1 {

bool D4Framing(const TRecord& r, int line)
{
    switch (line) {
    case 1: return r.Line1Flag4;
    case 2: return r.Line2Flags[0];
    default: return r.Line3Flags[0];
    }
}

void SetD4Framing(TRecord& r, int line, bool d4)
{
    (line == 1 ? r.Line1Flag4 : line == 2 ? r.Line2Flags[0] : r.Line3Flags[0]) = d4;
}

bool AmiLineCode(const TRecord& r, int line)
{
    switch (line) {
    case 1: return r.Line1Flag3;
    case 2: return r.Line2Flags[1];
    default: return r.Line3Flags[1];
    }
}

void SetAmiLineCode(TRecord& r, int line, bool ami)
{
    (line == 1 ? r.Line1Flag3 : line == 2 ? r.Line2Flags[1] : r.Line3Flags[1]) = ami;
}

} // namespace e1t1
