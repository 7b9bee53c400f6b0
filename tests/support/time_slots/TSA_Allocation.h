#pragma once
// A time-slot allocation for the editor's tests: cards added to the rows
// of a master by kind, chips put on the transport strip directly, and a
// summary of every chip as the maps carry it, so an allocation can be
// compared chip for chip after it went through a rack and back.
#include "kova/tsa/TSA_Master.h"

#include <ostream>
#include <vector>

// One chip as the maps carry it.
struct TTSA_Chip_Summary {
    int Row = 0;
    int Position = 0;
    int OwnerKind = 0;
    int SlotID = 0;
    int Number = 0; // SlotIdentificationNumber
    int GPI = 0;
    bool BusB = false;
    int Group = 0;
    int Line = 0;
    bool operator==(const TTSA_Chip_Summary&) const = default;
    bool operator<(const TTSA_Chip_Summary& o) const
    {
        return Row != o.Row ? Row < o.Row : Position < o.Position;
    }
};
void PrintTo(const TTSA_Chip_Summary& chip, std::ostream* os);

class TTSA_Allocation {
public:
    explicit TTSA_Allocation(tsa::TTSA_Master& master) : m_master(master) { }

    // Adds a card of the kind to a row (Group for the grouped kinds); adds
    // a test failure, with the row's reason, when the row refuses it.
    tsa::TTSA_Contribution_Card* Add(tsa::TTSA_Contribution_Mode mode, uint8_t kind, int group = -1);
    // A chip of no card at Position of a row, owned by Kind.
    tsa::TTSA_Chip& Chip(tsa::TTSA_Row row, int position, uint8_t kind, int slotID, int number);

    // The chips of both rows that are not reservations, row and position ordered.
    static std::vector<TTSA_Chip_Summary> Summary(const tsa::TTSA_Transport_Model& view);
    // The summary of the chips of one owner kind.
    static std::vector<TTSA_Chip_Summary> OfKind(const std::vector<TTSA_Chip_Summary>& chips, int kind);

private:
    tsa::TTSA_Master& m_master;
};
