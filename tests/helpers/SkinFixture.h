/*
 * Opens a new player world before each test and closes it after, with helpers to click by name and
 * inspect the top dialog.
 */
#pragma once
#include <gtest/gtest.h>

#include <any>
#include <string>

#include "PlayerWorld.h"
#include "player/PlayerMan.h"
#include "player/StoreMan.h"
#include "runtime/InputScript.h"
#include "services/Constant.h"
#include "services/DialogManager.h"
#include "services/TTEventDispatcher.h"

// A new player whose rewarded videos are all watched to the end; counts the skin updates sent.
class SkinFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed open returns here, so the managers below are not touched; TearDown still runs.
    ASSERT_TRUE(world.Open());
    StoreMan::Instance()->rewardVideoResult = true;
    TTEventDispatcher::Instance()->AddEventListener(
        Constant::UpdateSkin, TTListenerSelector(this, "skin", [this](const std::any&) { ++skinEvents; }));
  }
  void TearDown() override { world.Close(); }

  static PlayerMan& pm() { return *PlayerMan::Instance(); }
  // The assertion returns only from Click itself, so the calling test carries on after a failed
  // click.
  static void Click(const std::string& name) { ASSERT_TRUE(rt::InputScript::Click(name)) << name; }
  template <typename T>
  static T* Top() {
    // Null means either no open dialog or a top one without a T.
    rt::Node* top = DialogManager::Instance()->TopDialog();
    return top ? top->GetComponent<T>() : nullptr;
  }

  PlayerWorld world;
  TempDir& dir = world.dir;
  int skinEvents = 0;
};
