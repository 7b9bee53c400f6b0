#pragma once
// TTSA_Linkage_Render: the grey strip between a row of contribution cards
// and the transport view, with a line from every block of chips to the
// card that owns it, over the watermark "TDM BUS A" or "TDM BUS B".
#include <QLine>
#include <QWidget>
#include <vector>

class TTSA_Linkage_Render : public QWidget {
    Q_OBJECT
public:
    explicit TTSA_Linkage_Render(QWidget* parent = nullptr);

    bool TDMBusA() const { return m_busA; }
    void SetTDMBusA(bool on);
    void AddLine(const QPoint& from, const QPoint& to);
    void ClearLines();
    const std::vector<QLine>& Lines() const { return m_lines; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_busA = true;
    std::vector<QLine> m_lines;
};
