#pragma once
// The profile: config.xml in the data folder. TXML_Configuration builds a
// document from the live factories and writes it through the XML object
// serializer, and at start-up reads it back and recreates the branches,
// units, in-band children and backup groups.
//
// Safety: the file is always replaced through a temporary file. A profile
// that cannot be read completely is copied aside (config.xml.damaged-<time>)
// before anything else happens, and LoadWarning() holds the text the main
// window shows before its first save. LoadProfile never throws.
#include "settings/Unit_Types.h"

#include <QByteArray>
#include <QString>
#include <functional>

class TComputer_Factory;
class TUnit_Factory;
class TBranch_Factory;
class TLog;

// Answers of the duplicate-address question.
enum TDuplicateAddressReply { daYes, daNo, daNoToAll, daYesToAll };

struct TProfileLoadResult {
    bool FileFound = false;   // config.xml existed
    bool Complete = true;     // everything in the file was loaded
    QByteArray Error;         // what went wrong (empty when complete)
    QString DamagedCopy;      // where the damaged file was copied (empty: no copy)
    int Branches = 0;         // created
    int Units = 0;            // created (in-band children not counted)
    int InBandChildren = 0;   // created
};

class TXML_Configuration {
public:
    static constexpr int MinimumWidth = 150;  // narrower: 1024
    static constexpr int MinimumHeight = 50;  // lower: 768
    static constexpr int DefaultWidth = 1024;
    static constexpr int DefaultHeight = 768;
    static const char* const FileName; // "config.xml"

    TXML_Configuration() = default;
    virtual ~TXML_Configuration() = default;

    void Init(TComputer_Factory* computerFactory, TUnit_Factory* unitFactory, TLog* eventLog,
        TBranch_Factory* branchFactory);
    void SetGeometry(int left, int top, int width, int height, bool viewModeAsRacks);

    // Writes the profile; false with the reason in Error when the file could
    // not be written (the old file is then left as it was). Refused while a
    // damaged profile could not be copied aside and the operator has not
    // been warned (AcknowledgeLoadWarning).
    bool SaveProfile(QByteArray* error = nullptr);
    // The document text SaveProfile writes (tests, benchmarks).
    QByteArray BuildProfileText() const;

    // Reads the profile and rebuilds the objects. Never throws.
    TProfileLoadResult LoadProfile(bool checkDuplicateAddresses);

    // The profile file in use: the data folder + "config.xml".
    static QString ProfileFileName();

    // Set when the last load did not read the whole file; the text to show
    // the operator before the first save.
    bool LoadDamaged() const { return !m_loadWarning.isEmpty(); }
    QByteArray LoadWarning() const { return m_loadWarning; }
    // The operator has seen the warning: saving is allowed again.
    void AcknowledgeLoadWarning() { m_warningAcknowledged = true; }
    bool SaveAllowed() const { return m_loadWarning.isEmpty() || m_copyMade || m_warningAcknowledged; }

    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool ViewModeAsRacks() const { return m_viewModeAsRacks; }

protected:
    // The duplicate-address question (beep and warning box in the program).
    // Every profile object answers it: the program asks the operator, tools
    // that load without one give a fixed answer (TXML_Configuration_Unattended).
    virtual TDuplicateAddressReply AskDuplicateAddress(const QByteArray& address) = 0;
    // Error box (too many branches) and information box (unknown alarms).
    virtual void ShowError(const QByteArray& text);
    virtual void ShowInformation(const QByteArray& text);
    // Lets pending window messages run (every 200 units while loading).
    virtual void ProcessMessages();

public:
    // The window layer's handlers for the boxes and message processing above.
    std::function<void(const QByteArray&)> OnError;
    std::function<void(const QByteArray&)> OnInformation;
    std::function<void()> OnProcessMessages;

private:
    void LoadDocument(class TQelUnit_XML_Object& root, TProfileLoadResult& result);
    void MarkDamaged(TProfileLoadResult& result, const QByteArray& reason);

    TComputer_Factory* m_computerFactory = nullptr;
    TUnit_Factory* m_unitFactory = nullptr;
    TLog* m_eventLog = nullptr;
    TBranch_Factory* m_branchFactory = nullptr;
    int m_left = 0;
    int m_top = 0;
    int m_width = DefaultWidth;
    int m_height = DefaultHeight;
    bool m_viewModeAsRacks = false;
    QByteArray m_loadWarning;
    bool m_copyMade = false;
    bool m_warningAcknowledged = false;
    bool m_checkDuplicates = true;
};

// A profile loaded where nobody can be asked (tools, benchmarks, tests of
// the file): every duplicate-address question gets the answer given here.
class TXML_Configuration_Unattended : public TXML_Configuration {
public:
    explicit TXML_Configuration_Unattended(TDuplicateAddressReply reply) : m_reply(reply) { }

protected:
    TDuplicateAddressReply AskDuplicateAddress(const QByteArray&) override { return m_reply; }

private:
    TDuplicateAddressReply m_reply;
};
