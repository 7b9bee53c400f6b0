#pragma once
// The collections that carry SIP data between the unit classes and the SIP
// windows, so that a window never sees a model's own records:
//
//   TAlgoPrefCollection                   the audio coding choices a unit
//                                         offers (algorithms, each with its
//                                         modes); filled by GetAlgorithmOptions
//   TAlgoPrefSelectedAlgorithmCollection  the ordered preferences (at most 8
//                                         kept by the units) of one audio line
//   TSipActiveCallCollection              one item per SIP call of any unit,
//                                         appended by GetActiveSipCalls
//
// Each collection owns its items (index-addressed, in order); an item knows
// its collection. Nothing here is saved anywhere.
//
//   TAlgoPrefCollection options;
//   unit->SipOperations()->GetAlgorithmOptions(options);
//   QByteArray text = options.GetDescription(0, 0, 32, 128);
//   // "Enhanced Rura 16-Bit - 15 kHz - Mono - 128 kbps" for a Kova rack
#include <QByteArray>
#include <memory>
#include <stdexcept>
#include <vector>

class TAbstractQelUnit;

// Base of every collection item (Assign tells the item classes apart).
// Items belong to one collection and are not copied (Assign copies values).
class TSipCollectionItem {
public:
    TSipCollectionItem() = default;
    TSipCollectionItem(const TSipCollectionItem&) = delete;
    TSipCollectionItem& operator=(const TSipCollectionItem&) = delete;
    virtual ~TSipCollectionItem() = default;
};

// An ordered collection that owns its items. Items(i) and Delete(i) raise
// std::out_of_range for an index outside 0..Count()-1.
template <class Self, class Item>
class TSipOwnedCollection {
public:
    TSipOwnedCollection() = default;
    TSipOwnedCollection(const TSipOwnedCollection&) = delete;
    TSipOwnedCollection& operator=(const TSipOwnedCollection&) = delete;

    Item* Add() { return InsertItem(Count()); }
    Item* Items(int index) const
    {
        Check(index);
        return m_items[size_t(index)].get();
    }
    int Count() const { return int(m_items.size()); }
    void Clear() { m_items.clear(); }
    void Delete(int index)
    {
        Check(index);
        m_items.erase(m_items.begin() + index);
    }

protected:
    Item* InsertItem(int index)
    {
        if (index < 0 || index > Count())
            throw std::out_of_range("Collection index out of range");
        auto item = std::make_unique<Item>();
        item->m_collection = static_cast<Self*>(this);
        Item* p = item.get();
        m_items.insert(m_items.begin() + index, std::move(item));
        return p;
    }

private:
    void Check(int index) const
    {
        if (index < 0 || index >= Count())
            throw std::out_of_range("Collection index out of range");
    }
    std::vector<std::unique_ptr<Item>> m_items;
};

// ---- Algorithm options -------------------------------------------------------------

class TAlgoPrefModeCollection;

// One coding mode of an algorithm.
class TAlgoPrefModeItem : public TSipCollectionItem {
public:
    int ChannelMode = 0;   // 0 mono, 1 stereo, 2 joint stereo, 3 dual mono
    int SamplingRate = 0;  // kHz
    int BitRate = 0;       // kbit/s
    QByteArray Description; // "15 kHz - Mono - 128 kbps"
    bool IsDefault = false; // preselected when the algorithm is chosen
    QByteArray Bandwidth;  // "15 kHz"
    TAlgoPrefModeCollection* Collection() const { return m_collection; }

private:
    friend class TSipOwnedCollection<TAlgoPrefModeCollection, TAlgoPrefModeItem>;
    TAlgoPrefModeCollection* m_collection = nullptr;
};

class TAlgoPrefModeCollection : public TSipOwnedCollection<TAlgoPrefModeCollection, TAlgoPrefModeItem> { };

class TAlgoPrefCollection;

// One algorithm with its modes (several items may share one code).
class TAlgoPrefItem : public TSipCollectionItem {
public:
    int Algorithm = 0;
    QByteArray Name;
    TAlgoPrefModeCollection Modes;
    TAlgoPrefCollection* Collection() const { return m_collection; }

private:
    friend class TSipOwnedCollection<TAlgoPrefCollection, TAlgoPrefItem>;
    TAlgoPrefCollection* m_collection = nullptr;
};

class TAlgoPrefCollection : public TSipOwnedCollection<TAlgoPrefCollection, TAlgoPrefItem> {
public:
    // The text of one preference: "<name> - <bandwidth> - <channel mode> -
    // <bit rate> kbps" from the last algorithm item of that code whose first
    // mode with these sampling rate, bit rate and channel mode matches;
    // "Unknown" when none matches. A channel mode outside 0-3 gives an
    // empty channel-mode part.
    QByteArray GetDescription(int algorithm, int channelMode, int samplingRate, int bitRate) const;
};

// The channel-mode text: "Mono", "Stereo", "Joint Stereo", "Dual Mono",
// empty for any other value.
QByteArray ChannelModeText(int channelMode);

// ---- Selected algorithms ---------------------------------------------------------------

class TAlgoPrefSelectedAlgorithmCollection;

// One algorithm preference of an audio line.
class TAlgoPrefSelectedAlgorithmItem : public TSipCollectionItem {
public:
    int ChannelMode = 0;
    int SamplingRate = 0;
    int BitRate = 0;
    int Algorithm = 0;
    // Copies the four values when Source is a selected-algorithm item;
    // any other source leaves this item as it is.
    void Assign(const TSipCollectionItem& source);
    bool SameChoice(int algorithm, int channelMode, int samplingRate, int bitRate) const
    {
        return Algorithm == algorithm && ChannelMode == channelMode && SamplingRate == samplingRate
            && BitRate == bitRate;
    }
    TAlgoPrefSelectedAlgorithmCollection* Collection() const { return m_collection; }

private:
    friend class TSipOwnedCollection<TAlgoPrefSelectedAlgorithmCollection, TAlgoPrefSelectedAlgorithmItem>;
    TAlgoPrefSelectedAlgorithmCollection* m_collection = nullptr;
};

class TAlgoPrefSelectedAlgorithmCollection
    : public TSipOwnedCollection<TAlgoPrefSelectedAlgorithmCollection, TAlgoPrefSelectedAlgorithmItem> {
public:
    static constexpr int MaxPreferences = 8; // what the units keep per line
    // A new empty item at Index (0..Count()), the items from there on one
    // place later (moving preferences up and down).
    TAlgoPrefSelectedAlgorithmItem* Insert(int index) { return InsertItem(index); }
    // The first item with these four values, or null.
    const TAlgoPrefSelectedAlgorithmItem* Find(int algorithm, int channelMode, int samplingRate, int bitRate) const;
};

// ---- Active calls ---------------------------------------------------------------------

class TSipActiveCallCollection;

// One SIP call (or listener) of a unit.
class TSipActiveCallItem : public TSipCollectionItem {
public:
    TAbstractQelUnit* Unit = nullptr; // not owned
    int CallState = 0;   // 0 disconnected, 1 ringing, 2 trying, 3 connected, 4 busy
    int Direction = 0;   // 0 transmit, 1 receive, 2 both
    int RtpPort = 0;     // 0 or less: automatic
    int ErrorCode = 0;   // 0 none, else an index of the SIP error texts
    QByteArray AlgorithmText; // "Unknown" when not known
    QByteArray RemoteUserAgent;
    QByteArray LocalUserAgent;
    int Attempt = 0;
    int AudioCard = 0;   // 1-6 (0: none)
    TSipActiveCallCollection* Collection() const { return m_collection; }

private:
    friend class TSipOwnedCollection<TSipActiveCallCollection, TSipActiveCallItem>;
    TSipActiveCallCollection* m_collection = nullptr;
};

class TSipActiveCallCollection : public TSipOwnedCollection<TSipActiveCallCollection, TSipActiveCallItem> { };

// ---- The algorithm preference dialog's check ---------------------------------------------

namespace AlgorithmPreference {
inline constexpr char DuplicateText[] = "These algorithm options have already been selected.";
inline constexpr char NoBandwidthText[] = "Please select a bandwidth for the algorithm before proceeding.";
// Why the chosen algorithm and mode cannot be added to Current; empty when
// they can. No mode (or no algorithm) chosen is refused as well.
QByteArray ChoiceRefusal(const TAlgoPrefItem* algorithm, const TAlgoPrefModeItem* mode,
    const TAlgoPrefSelectedAlgorithmCollection& current);
} // namespace AlgorithmPreference
