// The family-tree child window, the render engine with the factories it
// holds, and moving through the hierarchy (levels, branches, history).
#include "Main_Window.h"

#include "stores/Alarm_Object_Global.h"
#include "hierarchy/Branch_Object.h"
#include "base/Computer_Factory.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "kova/Kova_Factory.h"
#include "kova_window/Kova_View_MDIChild_Form.h"
#include "ui/hierarchy/Render_Engine_Widget.h"
#include "stores/Log_Object_Global.h"
#include "hierarchy/XML_Configuration_Object.h"
#include "platform/Wait_Helper.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

void TMain_Form::CreateFamilyTreeWindow()
{
    m_familyTreeForm = new TKova_View_MDIChild_Form(MdiArea->viewport()->size());
    m_familyTreeForm->OnOpenSelected = [this] { OpenSelectedUnit(); };
    m_familyTreeForm->SetDeleteAction(actDeleteUnit);
    m_familyTree = MdiArea->addSubWindow(m_familyTreeForm, Qt::SubWindow | Qt::FramelessWindowHint);
    m_familyTree->setWindowTitle(QStringLiteral("Family Tree"));
    m_familyTree->show();
    resizeEvent(nullptr);
}

// Render engine, computer factory, unit factory, branch factory and the
// profile object, each given what it needs of the others. The family-tree
// window owns the engine and the two factories.
void TMain_Form::CreateHierarchy()
{
    auto* engine = new THierarchical_Render_Engine(m_familyTreeForm);
    m_familyTreeForm->AttachEngine(engine);
    m_engine = engine;
    m_engine->LoadLevels();
    m_engine->OnLevelChange = [this] { LevelChanged(); };
    m_engine->OnStatusBarRefresh = [this] { tmrUpdateStatusBarTimer(); };
    m_engine->OnRecordHistory = [this](TBranchObj* branch) {
        if (m_browsingHistory)
            m_browsingHistory->Add(branch);
    };
    ShowHierarchyNavigation(true);
    resizeEvent(nullptr);

    m_computerFactory = new TComputer_Factory(m_familyTreeForm);
    m_computerFactory->SetRenderEngine(m_engine);

    m_unitFactory = new TKova_Factory(m_familyTreeForm);
    m_unitFactory->SetUserAccessLevel(CurrentUserLevel);
    m_unitFactory->SetComputerFactory(m_computerFactory);
    m_unitFactory->SetRenderEngine(m_engine);
    m_unitFactory->OnRepaintWindow = [this] { RepaintFamilyTree(); };

    m_branchFactory = std::make_unique<TBranch_Factory>();
    m_branchFactory->Init(m_engine);
    m_branchFactory->OnBranchDeleting = [this](TBranchObj* branch) {
        if (m_browsingHistory)
            m_browsingHistory->Remove(branch);
    };
    m_engine->SetUnitFactory(m_unitFactory);
    m_engine->SetBranchFactory(m_branchFactory.get());

    m_profile = std::make_unique<TXML_Configuration>();
    m_profile->Init(m_computerFactory, m_unitFactory, m_eventLog.get(), m_branchFactory.get());
    m_profile->OnProcessMessages = [] { platform::TWaitHelper::ProcessMessages(); };
    m_profile->OnError = [this](const QByteArray& text) {
        ShowMessageBox(QMessageBox::Critical, QString::fromLatin1(text));
    };
    m_profile->OnInformation = [this](const QByteArray& text) {
        ShowMessageBox(QMessageBox::Information, QString::fromLatin1(text));
    };
}

void TMain_Form::RepaintFamilyTree()
{
    if (m_engine)
        m_engine->RepaintNodes();
}

// The engine and the factories go with the family-tree window.
void TMain_Form::FreeHierarchy()
{
    if (m_engine) {
        m_engine->SetRootNode(nullptr);
        m_engine->SetUnitFactory(nullptr);
        m_engine->SetBranchFactory(nullptr);
    }
    delete m_unitFactory;
    m_unitFactory = nullptr;
    delete m_computerFactory;
    m_computerFactory = nullptr;
    m_engine = nullptr;
    delete m_familyTree;
}

void TMain_Form::LevelChanged()
{
    if (!m_engine)
        return;
    StatusPanels[3]->setText(LevelPanelText(m_engine->GetLevelName(m_engine->CurrentLevel())));
}

void TMain_Form::ShowHierarchyNavigation(bool show)
{
    const int levels = m_engine ? m_engine->NumberOfLevels() : GetNumberOfLevels();
    const bool visible = show && levels > 1;
    tbrNavigationHierarchies->setVisible(visible);
    mniHierarchies->menuAction()->setVisible(visible);
}

bool TMain_Form::HasHierarchyLevels() const
{
    return m_engine && m_engine->NumberOfLevels() > 1;
}

bool TMain_Form::IsDesignMode() const
{
    return HasHierarchyLevels() && m_branchFactory && m_branchFactory->DesignMode();
}

bool TMain_Form::NodeViewOpen() const
{
    return m_engine && m_engine->OpenViewIndex() >= 0;
}

void TMain_Form::OpenSelectedUnit()
{
    if (!m_engine || NodeViewOpen() || !m_unitFactory)
        return;
    if (m_engine->NumberOfLevels() <= 1 || m_engine->CurrentLevel() == 1)
        m_engine->ToggleView();
}

void TMain_Form::actTreeExecute()
{
    if (sbToggleTSA->isVisible())
        return; // the time-slot editor is not part of this version
    if (m_engine)
        m_engine->ToggleView();
}

namespace {
void SetMarker(THierarchical_Render* node, bool on)
{
    if (auto* branch = qobject_cast<TBranchObj*>(node))
        branch->SetSelected(on);
}
} // namespace

void TMain_Form::actUpLevelExecute()
{
    if (!HasHierarchyLevels())
        return;
    THierarchical_Render* current = m_engine->CurrentBranch();
    if (m_engine->CurrentLevel() < m_engine->NumberOfLevels()) {
        if (current && current->ParentNode()) {
            THierarchical_Render* parent = current->ParentNode();
            SetMarker(current, false);
            SetMarker(parent, true);
            m_engine->SetCurrentBranch(parent);
            m_browsingHistory->Add(qobject_cast<TBranchObj*>(parent));
        }
    } else {
        SetMarker(current, false);
        m_engine->SetCurrentBranch(nullptr);
        m_engine->SetCurrentLevel(m_engine->NumberOfLevels());
        m_browsingHistory->Add(nullptr);
    }
    RepaintFamilyTree();
    tmrUpdateStatusBarTimer();
}

void TMain_Form::GoToHistoryEntry(TBranchObj* branch)
{
    if (!m_engine)
        return;
    SetMarker(m_engine->CurrentBranch(), false);
    if (branch) {
        m_engine->SetCurrentBranch(branch);
        SetMarker(branch, true);
    } else {
        m_engine->SetCurrentBranch(nullptr);
        m_engine->SetCurrentLevel(m_engine->NumberOfLevels());
    }
    RepaintFamilyTree();
}

void TMain_Form::actBackExecute()
{
    if (!m_browsingHistory->CanGoBack()) {
        QApplication::beep();
        return;
    }
    GoToHistoryEntry(m_browsingHistory->GoBack());
}

void TMain_Form::actForwardExecute()
{
    if (!m_browsingHistory->CanGoForward()) {
        QApplication::beep();
        return;
    }
    GoToHistoryEntry(m_browsingHistory->GoForward());
}

// The design-mode actions run in design mode from the family-tree view only.
bool TMain_Form::DesignActionReady()
{
    if (!IsDesignMode())
        return false;
    if (NodeViewOpen()) {
        ShowMessageBox(QMessageBox::Warning, QStringLiteral("Please go to the Family Tree View to perform this operation"));
        return false;
    }
    return true;
}

void TMain_Form::actDesModAddChildExecute()
{
    if (!DesignActionReady())
        return;
    auto* current = qobject_cast<TBranchObj*>(m_engine->CurrentBranch());
    if (!current) {
        ShowMessageBox(QMessageBox::Warning, QStringLiteral("No parent object is selected for the new child object"));
        return;
    }
    AddBranch(m_engine->CurrentLevel() - 1, current);
}

void TMain_Form::actDesModAddParallelExecute()
{
    if (!DesignActionReady())
        return;
    THierarchical_Render* current = m_engine->CurrentBranch();
    AddBranch(m_engine->CurrentLevel(), qobject_cast<TBranchObj*>(current ? current->ParentNode() : nullptr));
}

bool TMain_Form::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = answer;
    return ok;
}

void TMain_Form::AddBranch(int level, TBranchObj* parent)
{
    if (!m_branchFactory || !m_engine)
        return;
    if (m_branchFactory->GetCount() >= TBranch_Factory::MaxBranches) {
        ShowMessageBox(QMessageBox::Critical,
            QStringLiteral("The hierarchical object limit of ") + QString::number(TBranch_Factory::MaxBranches)
                + QStringLiteral(" is reached.") + QStringLiteral("\r\n") + QStringLiteral("No more hierarchical objects can be added"));
        return;
    }
    if (level <= 0)
        return;
    QString name;
    if (!InputQuery(QStringLiteral("Add New Branch"), QStringLiteral("Enter the name for this ") + m_engine->GetLevelName(level),
            name)
        || name.isEmpty())
        return;
    TBranchObj* branch = m_branchFactory->CreateBranch(level);
    if (!branch)
        return;
    branch->SetShortDescription(name.toLatin1());
    branch->Init(m_branchFactory.get(), level, QByteArray());
    branch->SetNodeId(m_branchFactory->NextBranchId());
    branch->SetParentNode(parent);
    branch->SetParentId(parent ? parent->NodeId() : 0);
    RepaintFamilyTree();
    RestartSaveTimer();
}
