#pragma once
// The commit (tick) and revert (cross) button a unit window's front panel
// shows above its right end while settings are edited: 100 x 24, its
// picture from the graphics folder drawn over red (a picture that cannot be
// read is named on the console and the button stays red). Any mouse button
// calls OnMouseDown(Slot_ID, true).
#include <QByteArray>
#include <QImage>
#include <QWidget>
#include <functional>

class TPanel_Commit_Button : public QWidget {
    Q_OBJECT
public:
    static constexpr int ButtonWidth = 100;
    static constexpr int ButtonHeight = 24;
    // Reconfigure: the commit button; Picture: its file in the graphics folder.
    TPanel_Commit_Button(bool reconfigure, const QByteArray& picture, QWidget* parent);
    bool Reconfigure_Button() const { return m_reconfigure; }
    int Slot_ID() const { return 0; }
    // procedure(Slot_ID, Confirm).
    std::function<void(int slot, bool confirm)> OnMouseDown;
    // The button as painted.
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    bool m_reconfigure;
    QImage m_picture;
};
