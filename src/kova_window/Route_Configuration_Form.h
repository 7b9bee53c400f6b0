#pragma once
// "Configure Stream": the modal dialog in which the operator sets up one
// stream of an IP card, or several at once. Every control writes its field
// of the working copy at once; after OK the caller takes the copy.
#include "kova/Kova_Card_Model.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class TKova;

class TRouteConfiguration_Form : public QDialog {
    Q_OBJECT
public:
    // The dialog for the unit's selected IP card with a copy of Route;
    // Count is the number of streams being edited.
    static std::unique_ptr<TRouteConfiguration_Form> CreateForRoute(TKova* unit, int count, const TKova_IP_Route& route);

    // The working copy.
    const TKova_IP_Route& Route() const { return m_route; }
    int Slot() const { return m_slot; }
    int Count() const { return m_count; }

private:
    TRouteConfiguration_Form(TKova* unit, int count, const TKova_IP_Route& route);

    QPointer<TKova> m_unit;
    int m_slot = 0;
    int m_count = 1;
    TKova_IP_Route m_route;
};
