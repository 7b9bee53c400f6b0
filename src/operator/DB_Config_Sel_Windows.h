#pragma once
// The two dialogs of the stored hierarchies: choosing a configuration to
// load or delete, and naming the configuration a save goes to.
#include "database/DB_Hierarchy_Config.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TDB_Load_Config_Sel_Form : public QDialog {
    Q_OBJECT
public:
    explicit TDB_Load_Config_Sel_Form(QWidget* parent = nullptr);
    // Refills the list; EngineLevels is the tree's number of view levels.
    void Fill(const QList<THierarchyConfig>& configs, int engineLevels, const QString& caption);
    // The chosen row (-1: none).
    int SelectedIndex() const;
    void cbxConfigsChange();

    QComboBox* cbxConfigs = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblLevels = nullptr;
    QPushButton* btnOK = nullptr;

private:
    QList<THierarchyConfig> m_configs;
    int m_engineLevels = 1;
};

class TDB_Save_Config_Sel_Form : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxNameLength = 60;
    static constexpr int MaxDescriptionLength = 300;

    explicit TDB_Save_Config_Sel_Form(QWidget* parent = nullptr);
    // Refills the list; an existing RememberedName is chosen at once.
    void Fill(const QList<THierarchyConfig>& configs, const QByteArray& rememberedName);
    // The error text OK would show (empty: OK closes the dialog).
    QString CheckInput() const;
    QByteArray ChosenName() const;
    QByteArray Description() const;
    bool IsNew() const;

    QRadioButton* rbtExistingConfig = nullptr;
    QRadioButton* rbtNewConfig = nullptr;
    QComboBox* cbxConfigs = nullptr;
    QLineEdit* edtConfig = nullptr;
    QPlainTextEdit* memDescr = nullptr;
    QPushButton* btnOK = nullptr;

    void accept() override;

private:
    void SetMode(bool existing);
    QList<THierarchyConfig> m_configs;
};
