/*
 * Describes, copies, finds and checks audio coding choices. A choice is identified throughout by
 * four numbers: algorithm code, channel mode, sampling rate and bit rate. The searches run through
 * the collections in order and change nothing.
 */
#include "sip/Sip_Collections.h"

QByteArray ChannelModeText(int channelMode)
{
    switch (channelMode) {
    case 0: return QByteArrayLiteral("Mono");
    case 1: return QByteArrayLiteral("Stereo");
    case 2: return QByteArrayLiteral("Joint Stereo");
    case 3: return QByteArrayLiteral("Dual Mono");
    default: return QByteArray();
    }
}

QByteArray TAlgoPrefCollection::GetDescription(int algorithm, int channelMode, int samplingRate, int bitRate) const
{
    QByteArray result = QByteArrayLiteral("Unknown");
    const QByteArray modeText = ChannelModeText(channelMode);
    // Every item of the code is looked at: the last match gives the text.
    for (int i = 0; i < Count(); ++i) {
        const TAlgoPrefItem* item = Items(i);
        if (item->Algorithm != algorithm)
            continue;
        for (int m = 0; m < item->Modes.Count(); ++m) {
            const TAlgoPrefModeItem* mode = item->Modes.Items(m);
            if (mode->SamplingRate == samplingRate && mode->BitRate == bitRate && mode->ChannelMode == channelMode) {
                result = item->Name + " - " + mode->Bandwidth + " - " + modeText + " - "
                    + QByteArray::number(bitRate) + " kbps";
                // Leaves only the loop over the modes; a later item with the same algorithm code
                // can still replace the text.
                break;
            }
        }
    }
    return result;
}

void TAlgoPrefSelectedAlgorithmItem::Assign(const TSipCollectionItem& source)
{
    const auto* other = dynamic_cast<const TAlgoPrefSelectedAlgorithmItem*>(&source);
    if (!other || other == this)
        return;
    // Only the values are copied; the item stays in its own collection.
    ChannelMode = other->ChannelMode;
    SamplingRate = other->SamplingRate;
    BitRate = other->BitRate;
    Algorithm = other->Algorithm;
}

const TAlgoPrefSelectedAlgorithmItem* TAlgoPrefSelectedAlgorithmCollection::Find(int algorithm, int channelMode,
    int samplingRate, int bitRate) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->SameChoice(algorithm, channelMode, samplingRate, bitRate))
            return Items(i);
    return nullptr;
}

QByteArray AlgorithmPreference::ChoiceRefusal(const TAlgoPrefItem* algorithm, const TAlgoPrefModeItem* mode,
    const TAlgoPrefSelectedAlgorithmCollection& current)
{
    // Must come before the duplicate check, which reads through both pointers.
    if (!algorithm || !mode)
        return NoBandwidthText;
    // Bandwidth is not compared, so two modes that differ only in bandwidth count as the same
    // choice and the second is refused.
    if (current.Find(algorithm->Algorithm, mode->ChannelMode, mode->SamplingRate, mode->BitRate))
        return DuplicateText;
    return QByteArray();
}
