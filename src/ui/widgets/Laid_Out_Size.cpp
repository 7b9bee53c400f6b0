/*
 * Pins a window's minimum and maximum size to one value, taken from its layout's hint and a given
 * least size, and works it out again when the window passes through polish, show, font, style or
 * layout request events.
 */
#include "ui/widgets/Laid_Out_Size.h"

#include <QEvent>
#include <QObject>
#include <QSize>
#include <QWidget>

namespace {

class TLaidOutSize : public QObject {
public:
    TLaidOutSize(QWidget& window, const QSize& least) : QObject(&window), m_window(window), m_least(least)
    {
        window.installEventFilter(this);
        Fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window) {
            switch (event->type()) {
            case QEvent::LayoutRequest:
            case QEvent::Polish:
            case QEvent::Show:
            case QEvent::FontChange:
            case QEvent::StyleChange:
                Fit();
                break;
            default:
                break;
            }
        }
        // The window still needs the event itself, so it is never consumed.
        return false;
    }

private:
    void Fit()
    {
        // Without a layout (yet) the hint is invalid and Least stands.
        const QSize size = m_window.sizeHint().expandedTo(m_least);
        // Fixing the size can bring another layout request, so an equal size is left alone.
        if (m_window.minimumSize() != size || m_window.maximumSize() != size)
            m_window.setFixedSize(size);
    }

    QWidget& m_window;
    const QSize m_least;
};

} // namespace

void HoldLaidOutSize(QWidget& window, const QSize& least)
{
    // The window owns the filter as its child.
    new TLaidOutSize(window, least);
}
