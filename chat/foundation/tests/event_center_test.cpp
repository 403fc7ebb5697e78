/*
 * Runs VCEventCenter through a table of small scripts and a few standalone tests, checking who
 * gets called, in what order, and which console warnings appear. Each table entry holds a script
 * plus its expected results; the BusTable body gives it a fresh bus and two recorders, then
 * compares both call lists, the captured warnings and whether the name "E" still has handlers.
 * Handlers match on exact argument types and order, so many scripts send something that almost
 * fits. The standalone tests cover error logging, the throwing mode, null arguments, delegate
 * equality and concurrent use.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "engine/core/LogCapture.h"

namespace vorn::chat {
namespace {

using Code = CsdkChatCode;
using engine::LogCapture;
using engine::LogKind;

// A bus of its own per test; the process one is VCEventCenter::Instance().
struct TestBus : VCEventCenter {};

// Handlers bound to an object, so identity is object plus member function.
struct Recorder {
    // The prefix of each entry tells which signature was reached, and the list order is the
    // delivery order.
    std::vector<std::string> calls;
    void None() { calls.push_back("none"); }
    // The code is written as its number, so CODE_SUCCEED with "x" is recorded as "ct:2000:x".
    void CodeText(Code c, const std::string& t) {
        calls.push_back("ct:" + std::to_string(static_cast<int>(c)) + ":" + t);
    }
    void CodeTextText(Code c, const std::string& a, const std::string& b) {
        calls.push_back("ctt:" + std::to_string(static_cast<int>(c)) + ":" + a + ":" + b);
    }
    // Takes the same two types as CodeText in reverse, which the bus treats as a different
    // signature.
    void TextCode(const std::string& t, Code c) {
        calls.push_back("tc:" + t + ":" + std::to_string(static_cast<int>(c)));
    }
    void Int(int32_t v) { calls.push_back("i32:" + std::to_string(v)); }
    void Long(int64_t v) { calls.push_back("i64:" + std::to_string(v)); }
    void IntStamp(int32_t v, int64_t stamp) {
        calls.push_back("i32:" + std::to_string(v) + ":" + std::to_string(stamp));
    }
    // Uses long long on purpose: where int64_t is long, this is a distinct C++ type of the same
    // width, and the bus must still match the two.
    void LongLongs(long long a, unsigned long long b) {
        calls.push_back("ll:" + std::to_string(a) + ":" + std::to_string(b));
    }
    // Has the signature of CodeText, so both can share one entry. It records nothing before
    // throwing, so its recorder's list stays empty.
    void Throw(Code, const std::string&) { throw std::runtime_error("handler broke"); }
};

// Filled by position in BusCases, so reordering or inserting fields means changing every entry of
// the table.
struct BusCase {
    const char* name;
    // Receives the bus with debug mode already on. Anything a script leaves registered under a
    // name other than "E" is not looked at afterwards.
    std::function<void(VCEventCenter&, Recorder&, Recorder&)> run;
    std::vector<std::string> calls;       // what the first recorder saw
    std::vector<std::string> otherCalls;  // what the second recorder saw
    // Compared as a whole and in order, so an extra warning fails a case just as a missing one
    // does. Lines of other kinds are ignored.
    std::vector<std::string> warnings;    // console warnings, exactly
    bool checkAfter = false;              // CheckHandle("E") at the end
};

const char* E = "E";

std::vector<BusCase> BusCases() {
    return {
        {"SendWithoutHandlersIsQuietWithDebugOff",
         [](VCEventCenter& bus, Recorder&, Recorder&) {
             // The table body has switched debug on by now; with it off, a send nobody handles
             // leaves no warning.
             bus.SetDebugMode(false);
             bus.Send(E, Code::CODE_SUCCEED, "x");
         },
         {},
         {},
         {},
         false},
        {"MissingHandlerTextsWithDebugOn",
         [](VCEventCenter& bus, Recorder&, Recorder&) {
             // One name, four argument lists: each text spells out the types sent, and the form
             // without arguments has wording of its own, including two spaces after "msg".
             bus.Send(E);
             bus.Send(E, 7);
             bus.Send(E, Code::CODE_SUCCEED, "x");
             // The explicit int64_t matters, since a plain 5 would be reported as Int32.
             bus.Send(E, Code::CODE_SUCCEED, "x", int64_t{5}, true);
         },
         {},
         {},
         {"Send msg  [ E ] with out args. not has add handler",
          "Send msg [ E ] with arg Int32. not has add handler",
          "Send msg [ E ] with arg ( CsdkChatCode String ). not has add handler",
          "Send msg [ E ] with arg ( CsdkChatCode String Int64 Boolean ). not has add handler"},
         false},
        {"SilentBusDropsEverythingUntilReopened",
         [](VCEventCenter& bus, Recorder& r, Recorder&) {
             bus.AddHandle(E, Delegate(&r, &Recorder::CodeText));
             bus.ClearAllAndSilent();
             // While the bus is silent even a null name passes without the "msgName can not be
             // null" warning that NoArgumentMismatchText expects.
             bus.Send(nullptr, Code::CODE_SUCCEED, "x");
             bus.Send("missing", Code::CODE_SUCCEED, "x");
             EXPECT_FALSE(bus.CheckHandle(E));
             // Adding still works during silence. The "silent" send is dropped rather than queued,
             // so after CloseSendSilent only "open" is delivered, and only once, because the first
             // registration was cleared.
             bus.AddHandle(E, Delegate(&r, &Recorder::CodeText));
             bus.Send(E, Code::CODE_SUCCEED, "silent");
             bus.CloseSendSilent();
             bus.Send(E, Code::CODE_SUCCEED, "open");
         },
         {"ct:2000:open"},
         {},
         {},
         true},
        {"SameHandlerTwiceIsCalledTwiceAndRemovedOnce",
         [](VCEventCenter& bus, Recorder& r, Recorder&) {
             bus.AddHandle(E, Delegate(&r, &Recorder::CodeText));
             bus.AddHandle(E, Delegate(&r, &Recorder::CodeText));
             bus.Send(E, Code::CODE_FAIL, "a");
             // The delegate is built anew but equals the stored ones. One removal takes out one of
             // the two, so "a" is recorded twice and "b" once.
             bus.RemoveHandle(E, Delegate(&r, &Recorder::CodeText));
             bus.Send(E, Code::CODE_FAIL, "b");
         },
         {"ct:2001:a", "ct:2001:a", "ct:2001:b"},
         {},
         {},
         true},
        {"RemovingTheLastHandlerDeletesTheName",
         [](VCEventCenter& bus, Recorder& r, Recorder&) {
             bus.AddHandle(E, Delegate(&r, &Recorder::CodeText));
             // With its last handler gone the entry itself disappears, which is why the final
             // CheckHandle is expected to be false.
             bus.RemoveHandle(E, Delegate(&r, &Recorder::CodeText));
         },
         {},
         {},
         {},
         false},
        {"RemovingOneOfTwoLeavesTheOther",
         [](VCEventCenter& bus, Recorder& r, Recorder& o) {
             bus.AddHandle(E, Delegate(&r, &Recorder::CodeText));
             bus.AddHandle(E, Delegate(&o, &Recorder::CodeText));
             // Both delegates use the same member function and differ only in their object, so
             // this must take out the one for r and leave the one for o.
             bus.RemoveHandle(E, Delegate(&r, &Recorder::CodeText));
             bus.Send(E, Code::CODE_SUCCEED, "x");
         },
         {},
         {"ct:2000:x"},
         {},
         true},
        {"AddOfAnotherSignatureReplacesTheEntry",
         [](VCEventCenter& bus, Recorder& r, Recorder& o) {
             bus.AddHandle(E, Delegate(&o, &Recorder::CodeTextText));
             // The newer signature wins: the handler of o is discarded with a warning. The
             // two-string send further down therefore finds only CodeText and warns about a
             // mismatch instead of reaching o.
             bus.AddHandle(E, Delegate(&r, &Recorder::CodeText));
             bus.Send(E, Code::CODE_SUCCEED, "x");
             bus.Send(E, Code::CODE_SUCCEED, "x", "y");
         },
         {"ct:2000:x"},
         {},
         {"Attempting to add handle to [ E ] with type Action<CsdkChatCode, String>, but the type "
          "of existing handles is Action<CsdkChatCode, String, String>",
          "=> EventCenter VCEventCenter Send msg [ E ] with arg ( CsdkChatCode String String ). "
          "But type of handles is ( CsdkChatCode String )"},
         true},
        {"RemoveOfAnotherSignatureDeletesTheEntry",
         [](VCEventCenter& bus, Recorder& r, Recorder&) {
             bus.AddHandle(E, Delegate(&r, &Recorder::CodeText));
             // In this default mode a mismatched removal drops the whole entry, including the
             // CodeText handler that was not named. SafeModeRaisesAndChangesNothing shows the
             // throwing mode keeping it.
             bus.RemoveHandle(E, Delegate(&r, &Recorder::CodeTextText));
         },
         {},
         {},
         {"Attempting to remove handle of [ E ], with type Action<CsdkChatCode, String, String>, "
          "but the type of existing handles is Action<CsdkChatCode, String>"},
         false},
        {"RemoveFromMissingName",
         [](VCEventCenter& bus, Recorder& r, Recorder&) {
             bus.RemoveHandle(E, Delegate(&r, &Recorder::None));
         },
         {},
         {},
         {"Attempting to remove handle of [ E ], but handle map do not contains this key!"},
         false},
        {"ArgumentOrderMatters",
         [](VCEventCenter& bus, Recorder& r, Recorder&) {
             bus.AddHandle(E, Delegate(&r, &Recorder::CodeText));
             // Both types fit the handler but in the wrong order; arguments are not rearranged, so
             // the send is reported and r sees nothing.
             bus.Send(E, std::string("x"), Code::CODE_SUCCEED);
         },
         {},
         {},
         {"Send msg [ E ] with arg ( String CsdkChatCode ). But type of handles is ( CsdkChatCode "
          "String )"},
         true},
        {"IntAndLongAreDifferentAndLiteralsAreStrings",
         [](VCEventCenter& bus, Recorder& r, Recorder&) {
             bus.AddHandle(E, Delegate(&r, &Recorder::Long));
             // A plain 5 is an int and is not widened for the Int64 handler, so it only produces
             // the warning; the int64_t 6 on the next line is delivered.
             bus.Send(E, 5);
             bus.Send(E, int64_t{6});
             bus.AddHandle("T", Delegate(&r, &Recorder::TextCode));
             // A literal and a string_view both count as String, so both reach a handler that
             // takes a std::string.
             bus.Send("T", "lit", Code::CODE_ERROR);
             bus.Send("T", std::string_view("view"), Code::CODE_ERROR);
         },
         {"i64:6", "tc:lit:-99", "tc:view:-99"},
         {},
         {"Send msg [ E ] with arg ( Int32 ). But type of handles is ( Int64 )"},
         true},
        {"IntegersMatchByWidthAndSignedness",
         [](VCEventCenter& bus, Recorder& r, Recorder&) {
             // A long long stamp reaches an int64_t handler, and the other way round.
             bus.AddHandle(E, Delegate(&r, &Recorder::IntStamp));
             // The LL literal is a long long while the handler takes int64_t. The "L" sends below
             // check the opposite direction, with fixed-width values going to long long
             // parameters.
             bus.Send(E, 1, 1703581234567LL);
             bus.Send(E, int32_t{2}, int64_t{3});
             bus.AddHandle("L", Delegate(&r, &Recorder::LongLongs));
             bus.Send("L", int64_t{-4}, uint64_t{5});
             bus.Send("L", -6LL, 7ULL);
             bus.RemoveHandle("L", Delegate(&r, &Recorder::LongLongs));
             EXPECT_FALSE(bus.CheckHandle("L"));
             bus.Send(E, 8, uint64_t{9});  // signedness still counts
         },
         {"i32:1:1703581234567", "i32:2:3", "ll:-4:5", "ll:-6:7"},
         {},
         {"Send msg [ E ] with arg ( Int32 UInt64 ). But type of handles is ( Int32 Int64 )"},
         true},
        {"NoArgumentMismatchText",
         [](VCEventCenter& bus, Recorder& r, Recorder&) {
             bus.AddHandle(E, Delegate(&r, &Recorder::Int));
             // Without arguments to list, the text names the handlers' type as Action<Int32>
             // instead of the bracketed list used for other mismatches.
             bus.Send(E);
             // A null name is only a warning here, whereas the throwing mode raises
             // std::invalid_argument for it.
             bus.Send(nullptr);
         },
         {},
         {},
         {"Send msg [ E ] with out args. But type of handles is Action<Int32>",
          "msgName can not be null"},
         true},
        {"ThrowingHandlerIsReportedAndTheNextStillRuns",
         [](VCEventCenter& bus, Recorder& r, Recorder& o) {
             // The throwing handler is registered first, so the call recorded by o proves that
             // delivery went on past the exception. The failure is logged as an error, which keeps
             // the warning list empty.
             bus.AddHandle(E, Delegate(&r, &Recorder::Throw));
             bus.AddHandle(E, Delegate(&o, &Recorder::CodeText));
             EXPECT_NO_THROW(bus.Send(E, Code::CODE_SUCCEED, "x"));
         },
         {},
         {"ct:2000:x"},
         {},
         true},
        {"HandlerRemovingItselfChangesOnlyLaterSends",
         [](VCEventCenter& bus, Recorder& r, Recorder& o) {
             // The first handler removes the second mid-delivery: this send still reaches it.
             Delegate<Code, std::string> second(&o, &Recorder::CodeText);
             // Captures locals of this script by reference. The table body sends nothing after the
             // script returns, so the lambda does not run once they are gone.
             bus.AddHandle(E, Delegate<Code, std::string>([&](Code, const std::string&) {
                               r.calls.push_back("remover");
                               // Runs inside Send, so the bus must allow removal during its own
                               // delivery. The second send runs it again with nothing left to
                               // remove, and that gives no warning because the signature still
                               // matches.
                               bus.RemoveHandle(E, second);
                           }));
             bus.AddHandle(E, second);
             bus.Send(E, Code::CODE_SUCCEED, "1");
             // Send "1" reaches both handlers since its list was settled before the removal; send
             // "2" reaches only the remover.
             bus.Send(E, Code::CODE_SUCCEED, "2");
         },
         {"remover", "remover"},
         {"ct:2000:1"},
         {},
         true},
    };
}

class BusTable : public ::testing::TestWithParam<BusCase> {};

TEST_P(BusTable, Runs) {
    const BusCase& c = GetParam();
    TestBus bus;
    // Has to come before the script, because the expected warnings for unhandled sends depend on
    // debug mode.
    bus.SetDebugMode(true);
    Recorder r, o;
    // Created before the script runs so that it sees the warnings the script causes.
    LogCapture log;
    c.run(bus, r, o);
    EXPECT_EQ(r.calls, c.calls);
    EXPECT_EQ(o.calls, c.otherCalls);
    std::vector<std::string> warnings;
    for (const auto& line : log.Lines()) {
        if (line.type == LogKind::Warning) warnings.push_back(line.text);
    }
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_EQ(bus.CheckHandle(E), c.checkAfter);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, BusTable, ::testing::ValuesIn(BusCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VCEventCenterTest, ThrowingHandlerIsLoggedAsError) {
    TestBus bus;
    Recorder r;
    LogCapture log;
    bus.AddHandle(E, Delegate(&r, &Recorder::Throw));
    bus.Send(E, Code::CODE_SUCCEED, "x");
    EXPECT_EQ(log.Count(LogKind::Error, "handler broke"), 1);
}

TEST(VCEventCenterTest, SafeModeRaisesAndChangesNothing) {
    TestBus bus;
    // Turns misuse into exceptions carrying the text that would otherwise be a warning, as the
    // comparison below shows.
    bus.UnSafeMode(false);
    Recorder r;
    try {
        bus.Send(E, Code::CODE_SUCCEED, "x");
        FAIL() << "no exception";
    } catch (const VCEventCenterException& e) {
        EXPECT_STREQ(e.what(),
                     "Send msg [ E ] with arg ( CsdkChatCode String ). not has add handler");
    }
    bus.AddHandle(E, Delegate(&r, &Recorder::CodeText));
    // This and the next two calls must fail without touching the CodeText handler; the "kept" send
    // at the end proves it is still registered and is called once.
    EXPECT_THROW(bus.AddHandle(E, Delegate(&r, &Recorder::Int)), VCEventCenterException);
    EXPECT_THROW(bus.RemoveHandle(E, Delegate(&r, &Recorder::Int)), VCEventCenterException);
    EXPECT_THROW(bus.RemoveHandle("other", Delegate(&r, &Recorder::Int)), VCEventCenterException);
    EXPECT_THROW(bus.Send(nullptr, 1), std::invalid_argument);
    bus.Send(E, Code::CODE_SUCCEED, "kept");
    EXPECT_EQ(r.calls, std::vector<std::string>{"ct:2000:kept"});
}

TEST(VCEventCenterTest, NullNameOrHandlerIsAnArgumentErrorInEveryMode) {
    for (bool unsafe : {true, false}) {
        TestBus bus;
        bus.UnSafeMode(unsafe);
        Recorder r;
        EXPECT_THROW(bus.AddHandle(nullptr, Delegate(&r, &Recorder::None)), std::invalid_argument);
        // Delegate<>() is a handler without arguments that holds no function; the null int32_t
        // delegate below is the same for one argument.
        EXPECT_THROW(bus.AddHandle(E, Delegate<>()), std::invalid_argument);
        EXPECT_THROW(bus.RemoveHandle(nullptr, Delegate(&r, &Recorder::None)),
                     std::invalid_argument);
        // Nothing is registered under E here, yet the result is an argument error rather than the
        // missing-name report, so the null check comes before the lookup.
        EXPECT_THROW(bus.RemoveHandle(E, Delegate<int32_t>(nullptr)), std::invalid_argument);
    }
}

TEST(VCEventCenterTest, DelegateIdentityIsTargetAndFunction) {
    Recorder a, b;
    EXPECT_EQ(Delegate(&a, &Recorder::CodeText), Delegate(&a, &Recorder::CodeText));
    EXPECT_FALSE(Delegate(&a, &Recorder::CodeText) == Delegate(&b, &Recorder::CodeText));
    // CodeText and Throw share a signature, so the comparison compiles and has to tell them apart
    // by function.
    EXPECT_FALSE(Delegate(&a, &Recorder::CodeText) == Delegate(&a, &Recorder::Throw));
    // With a target and a name given, those two decide equality; the two lambdas behind them are
    // different objects and are not compared.
    auto named1 = Delegate<int32_t>(&a, "OnTick", [](int32_t) {});
    auto named2 = Delegate<int32_t>(&a, "OnTick", [](int32_t) {});
    EXPECT_EQ(named1, named2);
    // A lambda without a name equals only copies of its own delegate, so whoever wants to remove
    // one later has to keep that delegate.
    auto lambda = Delegate<int32_t>([](int32_t) {});
    auto copy = lambda;
    EXPECT_EQ(lambda, copy);
    EXPECT_FALSE(lambda == Delegate<int32_t>([](int32_t) {}));
}

TEST(VCEventCenterTest, ConcurrentAddRemoveAndSendStayConsistent) {
    TestBus bus;
    std::atomic<int64_t> received{0};
    std::atomic<bool> stop{false};
    // Holds a pointer because std::atomic cannot be copied, while the vector below fills itself
    // with copies.
    struct Counter {
        std::atomic<int64_t>* n;
        void On(Code, const std::string&) { n->fetch_add(1, std::memory_order_relaxed); }
    };
    // Sized once and never grown, because the delegates registered by the threads hold the
    // addresses of its elements.
    std::vector<Counter> counters(8, Counter{&received});
    Counter fixed{&received};
    // Registered before any thread starts and never removed, so every send has at least one
    // receiver.
    bus.AddHandle(E, Delegate(&fixed, &Counter::On));

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // The ranges of the threads overlap: thread 0 at i = 2 and thread 1 at i = 0 both
                // pick counter 2. Equal delegates can thus be registered at once, and each removal
                // must take out just one.
                auto& c = counters[(t * 2 + i) % counters.size()];
                bus.AddHandle(E, Delegate(&c, &Counter::On));
                bus.RemoveHandle(E, Delegate(&c, &Counter::On));
            }
        });
    }
    std::atomic<int64_t> sends{0};
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            while (!stop.load()) {
                bus.Send(E, Code::CODE_SUCCEED, "x");
                sends.fetch_add(1);
            }
        });
    }
    // Threads 0 to 3 are the adders and finish by themselves. Stopping the senders only afterwards
    // keeps sends running against the changes the whole time.
    for (int t = 0; t < 4; ++t) threads[t].join();
    stop = true;
    for (size_t t = 4; t < threads.size(); ++t) threads[t].join();

    // Every add was undone: only the fixed handler is left, and every send reached it.
    EXPECT_TRUE(bus.CheckHandle(E));
    // At least, not equal, because a send may also reach counters that were registered at that
    // moment.
    EXPECT_GE(received.load(), sends.load());
    received = 0;
    bus.Send(E, Code::CODE_SUCCEED, "x");
    // A leftover from any add that was not undone would make this more than one.
    EXPECT_EQ(received.load(), 1);
    // Guards against a run in which the senders never got going and the comparison above held
    // trivially.
    EXPECT_GT(sends.load(), 0);
}

}  // namespace
}  // namespace vorn::chat
