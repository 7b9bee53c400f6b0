#pragma once
// The configuration blocks of the Kova rack use the shared field tables and
// their strict reader and writer (wire/Field_Table.h) under the names the
// block codecs were written with.
#include "wire/Field_Table.h"

using EKova_Block_Error = EField_Error;
using TWire_Order = TFieldOrder;
using TWire_Use = TFieldUse;
using TWire_Field = TField;
using TWire_Table = TFieldTable;

inline QByteArray DescribeWireBlock(TWire_Table table, QByteArrayView block) { return DescribeFields(table, block); }
inline std::string CheckWireTable(TWire_Table table, int blockSize) { return CheckFieldTable(table, blockSize); }
