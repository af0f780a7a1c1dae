// The movement panel as it stands: stopping it stops the viewer.
#include "interface/move_panel.h"

#include <gtest/gtest.h>

#include "engine/world_view.h"
#include "testkit/scoped_install.h"

namespace {

TEST(MovePanelTest, StoppingThePanelStopsTheViewersMotion) {
    MovePanel panel;
    panel.StopMotion();  // no view: nothing to stop
    WorldView view;
    testkit::ScopedInstall<WorldView> install(pgWorldView, &view);
    view.SetMoveRate(1);
    view.SetTurnRate(-2);
    view.SetRiseRate(0.5f);
    ASSERT_NE(view.Rates().move, 0);
    panel.StopMotion();
    EXPECT_EQ(view.Rates().move, 0);
    EXPECT_EQ(view.Rates().turn, 0);
    EXPECT_EQ(view.Rates().rise, 0);
}

}  // namespace
