/*
 * Tests signals whose receivers, connections and even the signal itself may vanish while an
 * emission is under way. Each receiver appends its letter to a string passed by reference through
 * all slots, so the resulting text shows who was called and in what order. Signal and receivers
 * are held by unique_ptr, which lets a test or a slot destroy any of them at a chosen moment.
 */
#include "commons/signal/signal.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace sorvan::test {
namespace {

struct Receiver : sigslot::has_slots {
  explicit Receiver(char letter) : name(letter) {}
  void sign(std::string& calls) const { calls += name; }
  char name;
};

class SignalTest : public testing::Test {
 protected:
  void connect(const std::unique_ptr<Receiver>& receiver) { signal_->connect(receiver.get(), &Receiver::sign); }

  std::string emit() {
    std::string calls;
    signal_->emit(calls);
    return calls;
  }

  std::unique_ptr<sigslot::signal<std::string&>> signal_ = std::make_unique<sigslot::signal<std::string&>>();
  std::unique_ptr<Receiver> a_ = std::make_unique<Receiver>('a');
  std::unique_ptr<Receiver> b_ = std::make_unique<Receiver>('b');
  std::unique_ptr<Receiver> c_ = std::make_unique<Receiver>('c');
};

TEST_F(SignalTest, CallsInConnectionOrderUntilAReceiverGoes) {
  connect(a_);
  connect(b_);
  connect(a_);
  connect(c_);
  // A receiver may be connected more than once and is then called once for each connection. The
  // disconnect below removes both, and a new connection goes to the end.
  EXPECT_EQ(emit(), "abac");

  signal_->disconnect(a_.get());
  c_.reset();
  EXPECT_EQ(emit(), "b");

  connect(a_);
  EXPECT_EQ(emit(), "ba");
}

TEST_F(SignalTest, ASlotMayDestroyItsOwnReceiverAndTheNext) {
  // Forty characters exceed the usual in-place buffer of a string, so they lie on the heap.
  // Reading them after the receiver is gone shows whether the running slot is kept alive.
  signal_->connect(a_.get(), [this, farewell = std::string(40, 'x')](std::string& calls) {
    a_.reset();
    b_.reset();
    calls += farewell.front();
  });
  connect(b_);
  connect(c_);
  EXPECT_EQ(emit(), "xc");
  EXPECT_EQ(emit(), "c");
}

TEST_F(SignalTest, ASlotMayDestroyTheSignal) {
  connect(a_);
  signal_->connect(b_.get(), [this](std::string&) { signal_.reset(); });
  connect(c_);
  // The slot after the one that destroyed the signal is no longer called.
  EXPECT_EQ(emit(), "a");
}

// Either side may go first: the one that stays keeps no trace of the other, and still serves the rest.
TEST_F(SignalTest, AReceiverLeavesEverySignalAndASignalEveryReceiver) {
  auto other = std::make_unique<sigslot::signal<std::string&>>();
  connect(a_);
  connect(b_);
  other->connect(a_.get(), &Receiver::sign);
  other->connect(b_.get(), &Receiver::sign);
  other->connect(c_.get(), &Receiver::sign);

  a_.reset();
  EXPECT_EQ(signal_->connection_count(), 1);
  EXPECT_EQ(other->connection_count(), 2);

  signal_.reset();
  b_.reset();
  std::string calls;
  other->emit(calls);
  EXPECT_EQ(calls, "c");
}

TEST_F(SignalTest, ANestedEmissionFinishesFirst) {
  signal_->connect(a_.get(), [this](std::string& calls) {
    // Without this disconnect the nested emission would call this slot again without end. The
    // inner one reaches only b and gives "(b)", then the outer one goes on to b.
    signal_->disconnect(a_.get());
    calls += "(" + emit() + ")";
  });
  connect(b_);
  EXPECT_EQ(emit(), "(b)b");
}

}  // namespace
}  // namespace sorvan::test
