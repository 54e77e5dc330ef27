// The observer of late-bound calls: what a host's transcript is built from.
#include <gtest/gtest.h>

#include "platform/core/Automation.h"
#include "platform/core/Exceptions.h"

using namespace plat;

namespace {

// An object whose "Outer" calls "Inner" on another object while it answers.
class TProbe : public TDispatchObject {
public:
    // fInner is optional, and when it is set, Outer calls Inner on it while answering, which gives
    // a nested call.
    explicit TProbe(std::shared_ptr<TProbe> inner = nullptr) : TDispatchObject("Probe"), fInner(std::move(inner)) {
        RegisterMethod("Outer", [this](TAutoArgs& a) {
            if (fInner) fInner->Call("Inner");
            // Outer overwrites its first argument, so the change shows up in the record's
            // ArgsAfter.
            a.Out(0) = Variant("written");
            return Variant(7);
        });
        RegisterMethod("Inner", [](TAutoArgs&) { return Variant(); });
        RegisterMethod("Fail", [](TAutoArgs&) -> Variant { throw Exception("it broke"); });
    }

private:
    std::shared_ptr<TProbe> fInner;
};

// TObserved collects every record for as long as it lives and removes the observer when it is
// destroyed, so later tests are not observed.
struct TObserved {
    std::vector<TInvokeRecord> Records;
    TObserved() {
        SetInvokeObserver([this](const TInvokeRecord& r) { Records.push_back(r); });
    }
    ~TObserved() { SetInvokeObserver({}); }
};

}  // namespace

TEST(InvokeObserver, ReportsOutermostCallsWithArgumentsBeforeAndAfter) {
    auto inner = std::make_shared<TProbe>();
    auto outer = std::make_shared<TProbe>(inner);
    TObserved seen;
    Variant out("before");
    Variant result = outer->Call("Outer", {Ref(out)});
    EXPECT_EQ(result, Variant(7));
    ASSERT_EQ(seen.Records.size(), 1u);  // the nested "Inner" belongs to Outer's answer
    const TInvokeRecord& r = seen.Records[0];
    EXPECT_EQ(r.Object, outer.get());
    EXPECT_EQ(r.Name, "Outer");
    // Args holds the values as they were before the call, and ArgsAfter holds them after the
    // by-reference writes.
    EXPECT_EQ(r.Args.at(0), Variant("before"));
    EXPECT_EQ(r.ArgsAfter.at(0), Variant("written"));
    EXPECT_EQ(r.Result, Variant(7));
    EXPECT_FALSE(r.Failed);
    // A direct call to Inner is itself outermost, so it is recorded.
    inner->Call("Inner");
    EXPECT_EQ(seen.Records.size(), 2u);
}

TEST(InvokeObserver, ReportsFailuresAndPassesThemOn) {
    auto probe = std::make_shared<TProbe>();
    TObserved seen;
    // The plain Exception thrown by Fail reaches the caller as an EOleException, while the record
    // keeps its message.
    EXPECT_THROW(probe->Call("Fail"), EOleException);
    ASSERT_EQ(seen.Records.size(), 1u);
    EXPECT_TRUE(seen.Records[0].Failed);
    EXPECT_NE(seen.Records[0].Error.find("it broke"), std::string::npos);
}

TEST(InvokeObserver, RemovedObserverSeesNothing) {
    auto probe = std::make_shared<TProbe>();
    std::vector<std::string> names;
    SetInvokeObserver([&](const TInvokeRecord& r) { names.push_back(r.Name); });
    probe->Call("Inner");
    // Installing an empty function removes the observer.
    SetInvokeObserver({});
    probe->Call("Inner");
    EXPECT_EQ(names.size(), 1u);
}
