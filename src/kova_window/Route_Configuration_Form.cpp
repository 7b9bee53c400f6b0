#include "kova_window/Route_Configuration_Form.h"

#include "kova/Kova_Object.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

std::unique_ptr<TRouteConfiguration_Form> TRouteConfiguration_Form::CreateForRoute(
    TKova* unit, int count, const TKova_IP_Route& route)
{
    return std::unique_ptr<TRouteConfiguration_Form>(new TRouteConfiguration_Form(unit, count, route));
}

TRouteConfiguration_Form::TRouteConfiguration_Form(TKova* unit, int count, const TKova_IP_Route& route)
    : m_unit(unit), m_slot(unit ? unit->SelectedSlot() : 0), m_count(count), m_route(route)
{
    setObjectName(QStringLiteral("RouteConfiguration_Form"));
    setWindowTitle(QStringLiteral("Configure Stream"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
