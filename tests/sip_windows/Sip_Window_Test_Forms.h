#pragma once
// The SIP windows as the tests drive them: their boxes are recorded and
// answered, and the windows they would open are recorded instead.
#include "operator/SIP_Call_List_Form.h"
#include "operator/SIP_Dialer_Form.h"
#include "operator/SIP_Settings_Form.h"

#include <QStringList>
#include <array>
#include <functional>

// Records the boxes a window shows and answers them in turn (the last
// answer repeats).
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

class TTestSettings : public Answered<TSIP_Settings_Form> {
public:
    using Answered::Answered;
    QList<std::array<int, 4>> Choices; // what the preference dialog answers, in turn
    int Chosen = 0;

protected:
    bool ChooseAlgorithm(TAlgoPrefSelectedAlgorithmItem& choice) override
    {
        if (Chosen >= Choices.size())
            return false;
        const auto& c = Choices[Chosen++];
        choice.Algorithm = c[0];
        choice.ChannelMode = c[1];
        choice.SamplingRate = c[2];
        choice.BitRate = c[3];
        return true;
    }
};

class TTestDialer : public Answered<TSIP_Dialer_Form> {
public:
    using Answered::Answered;
    QList<std::pair<int, int>> SettingsOpened;
    std::function<bool()> SettingsResult = [] { return false; };

protected:
    bool OpenSipSettings(int card, int line) override
    {
        SettingsOpened.append({ card, line });
        return SettingsResult();
    }
};

class TTestCallList : public Answered<TSIP_Call_List_Form> {
public:
    using Answered::Answered;
    QList<std::pair<TAbstractQelUnit*, int>> Dialers;

protected:
    void RunDialer(TAbstractQelUnit* unit, int audioCard) override { Dialers.append({ unit, audioCard }); }
};

