#include "dunmore_lite/DLite_Emulator.h"

#include "dunmore_lite/DLite.h"

TDLite_Emulator::TDLite_Emulator(uint32_t seed)
    : TUnit_Emulator("Dunmore Lite", seed)
{
}

void TDLite_Emulator::AnswerRequest(quint8, TDatagramStream&, int&, const char*&) { }

void TDLite::EmulateRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply)
{
    TUnitModelBase::EmulateRequest(type, stream, length, reply);
    m_emulator.Address = IPAddress();
    m_emulator.Answer(type, stream, length, reply);
}
