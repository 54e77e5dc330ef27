// The forms floor never makes a presentation itself: the widgetset in use before any was installed
// comes from the factory registered as the default, which the headless widgetset does by itself
// when the platform library loads.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Exceptions.h"
#include "platform/forms/WidgetSet.h"
#include "platform/headless/HeadlessWidgetSet.h"

using namespace plat;

namespace {

class TNamedWidgetSet : public TWidgetSet {
public:
    std::string Name() const override { return "named"; }
    TTextSize TextExtent(const TFont&, const std::string&) override { return {}; }
    void RunModal(TCustomForm&) override {}
};

// Puts the headless default and the installed widgetset back whatever a test did.
class DefaultWidgetSet : public ::testing::Test {
protected:
    void SetUp() override { fSaved = SetWidgetSet(nullptr); }
    void TearDown() override {
        SetDefaultWidgetSet([] { return std::make_unique<THeadlessWidgetSet>(); });
        SetWidgetSet(std::move(fSaved));
    }
    std::unique_ptr<TWidgetSet> fSaved;
};

TEST_F(DefaultWidgetSet, HeadlessWithoutACallOfItsOwn) { EXPECT_EQ(WidgetSet().Name(), "headless"); }

TEST_F(DefaultWidgetSet, TheRegisteredDefaultIsMadeWhenNoneIsInstalled) {
    SetDefaultWidgetSet([] { return std::make_unique<TNamedWidgetSet>(); });
    EXPECT_EQ(WidgetSet().Name(), "named");
    EXPECT_EQ(&WidgetSet(), &WidgetSet()) << "made once, then kept";
}

TEST_F(DefaultWidgetSet, NoDefaultIsAnErrorThatSaysWhatToDo) {
    SetDefaultWidgetSet({});
    try {
        WidgetSet();
        FAIL() << "a widgetset was made without a default";
    } catch (const EInvalidOperation& e) {
        EXPECT_NE(std::string(e.what()).find("registers itself"), std::string::npos) << e.what();
    }
}

}  // namespace
