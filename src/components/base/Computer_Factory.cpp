/*
 * Creates the local computer node and uses it to find out what kind of unit answers at an address.
 * Detection makes a temporary probe unit, registers it with the computer so that replies reach it,
 * asks for its identity and waits for a serial number. It runs the event loop while waiting, so
 * other handlers can run before it returns.
 */
#include "base/Computer_Factory.h"

#include "base/Computer.h"
#include "base/Abstract_Qel_Unit.h"
#include "settings/Unit_Class_Table.h"
#include "platform/Wait_Helper.h"

TComputer_Factory::TComputer_Factory(QObject* owner)
    : QObject(owner)
{
}

TComputer_Factory::~TComputer_Factory() = default;

TComputer* TComputer_Factory::CreateComputer()
{
    if (m_count >= int(m_computers.size()))
        return nullptr;
    auto* computer = new TComputer(this);
    // The node is kept even if this fails; the failure stays readable through ServerError, and
    // OpenLocalComputer reports it.
    computer->OpenServers();
    m_computers[size_t(m_count)] = computer;
    computer->PlaceAtRandom();
    if (m_engine) {
        computer->SetEngine(m_engine);
        m_engine->AddNode(computer);
    }
    ++m_count;
    return computer;
}

QByteArray TComputer_Factory::ServerError() const
{
    return GetComputer() ? GetComputer()->ServerError() : QByteArray();
}

bool TComputer_Factory::DetectUnitType(const QByteArray& address, TQelUnitType& type)
{
    using platform::TWaitHelper;
    // The probe is a unit of the model the class table names for it.
    const TUnitClass* probeClass = FirstUnitClassWith(ucDetectionProbe);
    if (!probeClass || !probeClass->Create)
        return false;
    TComputer* computer = GetComputer();
    TAbstractQelUnit* probe = probeClass->Create(this);
    if (computer) {
        // Registered before its address is set, so the address callback is already in place.
        computer->RegisterUnit(probe);
        probe->AttachToComputer(computer, false);
        // With its port closed the built-in emulator cannot answer the probe; it is started again
        // at the end.
        computer->StopEmulator();
    }
    probe->SetAutoDetectMode(true);
    probe->SetIPAddress(address);

    TWaitHelper::ProcessMessages(this);
    probe->SetActive(true);
    TWaitHelper::ProcessMessages(this);
    TWaitHelper::Pause(20, 1, this);
    TWaitHelper::ProcessMessages(this);
    TWaitHelper::Pause(50, 1, this);
    TWaitHelper::ProcessMessages(this);
    // A host name is looked up first (in the background, up to 5 s).
    if (probe->HostNameLookupRunning()) {
        platform::TWaitOptions lookup;
        lookup.TimeoutMs = 5000;
        lookup.Owner = this;
        lookup.Operation = "DetectUnitType lookup";
        TWaitHelper::Until([probe] { return !probe->HostNameLookupRunning(); }, lookup);
    }
    probe->RequestIdentity();
    TWaitHelper::Pause(20, 1, this);
    TWaitHelper::ProcessMessages(this);
    probe->RequestIdentity();
    TWaitHelper::ProcessMessages(this);

    platform::TWaitOptions options;
    options.TimeoutMs = 0;
    options.StepMs = 10;
    // At 10 ms a step, 7 steps are 70 ms and 200 steps are 2 s.
    options.MinSteps = 7;
    options.MaxSteps = 200;
    options.Owner = this;
    options.Operation = "DetectUnitType";
    TWaitHelper::Until([probe] { return !probe->SerialNumber().isEmpty(); }, options);

    const bool found = !probe->SerialNumber().isEmpty();
    // type is written only on success; otherwise the caller's value stays.
    if (found)
        type = probe->FoundUnitType();
    if (computer) {
        computer->UnregisterUnit(probe);
        computer->StartEmulator();
    }
    // The probe may still be inside its own receive code further up the stack, and then it must
    // outlive this call.
    if (probe->ReceiveDepth() > 0)
        probe->deleteLater();
    else
        delete probe;
    return found;
}

bool OpenLocalComputer(TComputer_Factory& factory, QByteArray& message)
{
    TComputer* computer = factory.GetComputer();
    if (!computer)
        computer = factory.CreateComputer();
    // An empty message means success, and the caller gets true.
    message = computer ? computer->ServerError() : QByteArray(TComputer::SecondInstanceMessage);
    return message.isEmpty();
}
