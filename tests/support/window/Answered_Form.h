#pragma once
// A window whose boxes (its Box hook) are recorded in Texts and answered
// from Answers in turn, the last answer repeating; it does not beep.
#include <QList>
#include <QMessageBox>
#include <QStringList>

#include <utility>

template <typename Form>
class Answered : public Form {
public:
    template <typename... A>
    explicit Answered(A&&... args) : Form(std::forward<A>(args)...)
    {
        this->Box = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            Texts << text;
            const int n = int(Texts.size()) - 1;
            return Answers[qMin(n, int(Answers.size()) - 1)];
        };
    }
    QStringList Texts;
    QList<QMessageBox::StandardButton> Answers { QMessageBox::Yes };

protected:
    void Beep() override { }
};
