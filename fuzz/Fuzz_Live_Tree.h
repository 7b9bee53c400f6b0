#pragma once
// The live objects a profile is read into and written from: render host,
// branches, the computer node and the unit factory, wired as the program
// wires them. Questions and boxes of the profile are answered silently
// (duplicate addresses: Yes).
#include "kova/backup/Backup_Groups.h"
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "hierarchy/Branch_Object.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "hierarchy/XML_Configuration_Object.h"
#include "base/Unit_Factory.h"
#include "stores/Log_Object_Global.h"

struct TFuzzLiveTree {
    TFuzzLiveTree()
    {
        Branches.Init(&Nodes);
        Units.SetRenderEngine(&Nodes);
        Computers.CreateComputer();
        Computers.GetComputer()->SetKovaFactory(&Units);
        Units.SetComputerFactory(&Computers);
        Log.AlarmTypes() = BuildAlarmTypeList();
        Profile.Init(&Computers, &Units, &Log, &Branches);
        Profile.OnError = [](const QByteArray&) { };
        Profile.OnInformation = [](const QByteArray&) { };
        Profile.OnProcessMessages = [] { };
    }
    ~TFuzzLiveTree()
    {
        Units.RemoveAllUnits();
        Branches.ClearBranches();
    }
    THierarchy_Nodes Nodes;
    TBranch_Factory Branches;
    TComputer_Factory Computers;
    TUnit_Factory Units;
    TBackup_Groups Groups { Units };
    TLog Log { true };
    TXML_Configuration_Unattended Profile { daYes };
};
