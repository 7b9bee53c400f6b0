#pragma once
// A unit made without a factory answers for a read-only user, and every
// change that reaches the unit (commit, upload, reprogram, restore, delete)
// refuses it. Units of tests that change the unit without the session take
// this factory, whose signed-in user is a normal user:
// unit.InitialiseUnit(&NormalUserFactory()).
class TUnit_Factory;

TUnit_Factory& NormalUserFactory();
