#pragma once
// The unit's 8-bit texts as the codec window's widgets show them (Latin-1).
#include "ui/widgets/Widget_Text.h"

namespace CassedoTallisarWindowText {

using WidgetText::Bytes;
using WidgetText::Latin1;
using WidgetText::Texts;

} // namespace CassedoTallisarWindowText
