#pragma once
// What the contribution selection dialog offers one row of the time-slot
// editor, without the dialog: a tree of the contributions the chassis can
// still carry on the edited E1/T1 card (codec and voice cards, aux data,
// X.21; cross connections, drop-and-insert and bridges once their card
// classes exist), and the check of the operator's choice. The dialog
// (kova_window/tsa/TSA_Contribution_Object_Selection_Form.h) shows the tree.
#include "kova/tsa/TSA_Contribution_Card.h"

#include <QByteArray>
#include <optional>
#include <vector>

class TKova;

namespace tsa {

class TTSA_Contribution_Holder;

struct TTSA_Selection_Node {
    QByteArray Text;
    int Picture = 0;          // index into the dialog's 32 x 32 pictures (0-18)
    std::optional<uint8_t> Kind; // none on group nodes
    int Parent = -1;          // index of the parent node, -1 for the root
};

class TTSA_Contribution_Selection {
public:
    static constexpr const char* NothingLeftText = "Cannot add - No more sources/destination elements available.";
    static constexpr const char* NoCardChosenText
        = "You must select atleast one contribution card before any can be added to the contribution holder!";
    static constexpr const char* RootText = "Available contribution objects";
    static constexpr const char* AudioGroupText = "Audio Codec cards";

    // Set before FillTree.
    TKova* Unit = nullptr;
    TTSA_Contribution_Holder* Holder = nullptr;
    TTSA_Contribution_Mode HolderMode = cmTransmit;
    TTsaGpiMode GpiMode = gmPrimary;

    // Builds the tree; false (and NothingLeftText for the operator) when
    // the root has nothing to offer.
    bool FillTree();
    const std::vector<TTSA_Selection_Node>& Nodes() const { return m_nodes; }
    // The node of a kind, -1 when it is not offered.
    int NodeOfKind(uint8_t kind) const;
    // The texts of the nodes offering a kind, in tree order.
    QByteArrayList OfferedTexts() const;

    // The dialog closes with Add on node Index (-1: none chosen): true and
    // SelectedKind set when the node carries a kind, else false (and
    // NoCardChosenText for the operator).
    bool Choose(int index);
    uint8_t SelectedKind = 0;

    // The card suffix of a codec card type ("] : Digitial Encoder"), empty
    // for a type the tree does not offer.
    static QByteArray CodecSuffix(uint8_t cardType);
    static QByteArray VoiceSuffix(uint8_t cardType);

private:
    int Add(const QByteArray& text, int picture, std::optional<uint8_t> kind, int parent);
    // A node is offered only for a kind a card class exists for.
    int AddKind(const QByteArray& text, int picture, uint8_t kind, int parent);
    std::vector<TTSA_Selection_Node> m_nodes;
};

} // namespace tsa
