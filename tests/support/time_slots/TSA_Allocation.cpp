/*
 * Builds a time-slot allocation on a borrowed master and flattens it into plain values that tests
 * can compare. Add goes through the master's card rows, Chip writes straight to the transport
 * strip, and Summary reads a strip back.
 */
#include "TSA_Allocation.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tsa;

void PrintTo(const TTSA_Chip_Summary& c, std::ostream* os)
{
    *os << "{" << (c.Row == mTransmit ? "tx" : "rx") << " @" << c.Position << " kind " << c.OwnerKind << " id "
        << c.SlotID << " #" << c.Number << " gpi " << c.GPI << (c.BusB ? " busB" : "") << " g" << c.Group << " L"
        << c.Line << "}";
}

TTSA_Contribution_Card* TTSA_Allocation::Add(TTSA_Contribution_Mode mode, uint8_t kind, int group)
{
    TTSA_Contribution_Holder& holder = m_master.HolderFor(mode);
    TTSA_Contribution_Card* card = holder.AddCard(kind, group);
    // The expectation is not fatal: a refused card still returns null, and the caller has to be
    // ready for it.
    EXPECT_NE(card, nullptr) << "kind " << int(kind) << " refused: " << holder.LastError().constData();
    return card;
}

TTSA_Chip& TTSA_Allocation::Chip(TTSA_Row row, int position, uint8_t kind, int slotID, int number)
{
    TTSA_Chip* chip = m_master.Transport().AddTimeSlotAt(position, row);
    // The method returns a reference, which cannot stand for "no chip", so a failed add throws.
    if (!chip)
        throw std::runtime_error("the row is full");
    chip->OwnerKind = kind;
    chip->SlotID = slotID;
    chip->SlotIdentificationNumber = number;
    return *chip;
}

std::vector<TTSA_Chip_Summary> TTSA_Allocation::Summary(const TTSA_Transport_Model& view)
{
    std::vector<TTSA_Chip_Summary> chips;
    for (TTSA_Row row : {mTransmit, mReceive})
        for (const TTSA_Chip* c : view.Chips(row))
            if (!c->Reserved)
                chips.push_back({int(row), c->Position, c->OwnerKind, c->SlotID, c->SlotIdentificationNumber, c->GPI,
                    c->TDMBusB, c->GroupNumber, c->LineNumber});
    // Sorted by row, then position, so the order in which a strip holds its chips does not affect
    // a comparison; OfKind keeps this order.
    std::sort(chips.begin(), chips.end());
    return chips;
}

std::vector<TTSA_Chip_Summary> TTSA_Allocation::OfKind(const std::vector<TTSA_Chip_Summary>& chips, int kind)
{
    std::vector<TTSA_Chip_Summary> out;
    std::copy_if(chips.begin(), chips.end(), std::back_inserter(out), [kind](const auto& c) { return c.OwnerKind == kind; });
    return out;
}
