#pragma once
// A window's table of control settings: each names a control by its
// objectName, a property and a value; the window applies them in order and
// skips a name it lacks (Unit_Control_Settings_Apply.h applies one).
//   "visible", "enabled", "checked"  bool (a tab page's "visible" is its tab's)
//   "text"                           text of an edit, label, button, group title
//                                    or a combo box's current text
//   "currentIndex"                   int: combo box item, or the Nth radio
//                                    button of a group box (-1: none)
//   "items"                          QStringList: a combo box's whole list
//   "insertTop"                      text put first in a combo box when missing
//   "maxLength"                      int: an edit's length limit
//   "value"                          int: a spin box
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariant>

struct TUnitControlSetting {
    QByteArray Control;
    QByteArray Property;
    QVariant Value;
};

class TUnitControlSettings : public QList<TUnitControlSetting> {
public:
    TUnitControlSettings& Set(const char* control, const char* property, const QVariant& value)
    {
        append({ QByteArray(control), QByteArray(property), value });
        return *this;
    }
    TUnitControlSettings& Visible(const char* control, bool on) { return Set(control, "visible", on); }
    TUnitControlSettings& Enabled(const char* control, bool on) { return Set(control, "enabled", on); }
    TUnitControlSettings& Checked(const char* control, bool on) { return Set(control, "checked", on); }
    TUnitControlSettings& Text(const char* control, const QString& text) { return Set(control, "text", text); }
    TUnitControlSettings& Text(const char* control, const QByteArray& text)
    {
        return Set(control, "text", QString::fromLatin1(text));
    }
    TUnitControlSettings& Index(const char* control, int index) { return Set(control, "currentIndex", index); }
    TUnitControlSettings& Items(const char* control, const QStringList& items) { return Set(control, "items", items); }
    // The last setting of Property for Control (invalid when none): what a
    // window that applied the table shows.
    QVariant Last(const char* control, const char* property) const
    {
        for (auto it = crbegin(); it != crend(); ++it)
            if (it->Control == control && it->Property == property)
                return it->Value;
        return QVariant();
    }
};
