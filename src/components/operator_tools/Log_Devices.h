#pragma once
// What the log and alarm viewers ask of the unit factory: the device list of
// database mode (the logged units the program knows), the in-band children
// shown under a unit, and which units may download their logs now.
#include "stores/Log_Object_Global.h"

#include <QList>
#include <functional>

class TAbstractQelUnit;
class TUnit_Factory;

// The event log's database device list (UNITS_LOGGING through the database
// query the database module installed): the local machine first, then the
// logged units the factory knows, with their description and unit type.
QList<TDevice_Entry> BuildDatabaseDevices(TLog& log, TUnit_Factory* factory);
// The store's device list (distinct devices of the log, newest first).
QList<TDevice_Entry> BuildStoreDevices(TLog& log);

// The in-band children of the unit at the address (exact text), each as a
// device with no address, the child's description and in-band serial.
QList<TDevice_Entry> InBandChildDevices(TUnit_Factory* factory, const QByteArray& address);

// Log downloads over a unit's audio link can disturb a call in progress.
// Every unit of the families that download that way is allowed to download
// again; the answer is those of them in an active connection (the
// active-connection rule table decides). inConnection replaces the rule in
// tests.
using TInConnection = std::function<bool(TAbstractQelUnit& unit)>;
QList<TAbstractQelUnit*> AllowLogDownloads(TUnit_Factory* factory, const TInConnection& inConnection = {});
// The operator did not confirm: those units skip the download.
void ForbidLogDownloads(const QList<TAbstractQelUnit*>& units);
extern const char* const kActiveConnectionDownloadQuestion;
