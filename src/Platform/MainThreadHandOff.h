#pragma once

#include <functional>
#include <memory>

class QObject;

namespace Tessary {

// Hands work from background threads to the thread of an owner object (the GUI thread), for as
// long as the owner lives. A background job calls deliver() to have its progress applied and
// waits until it was; once the owner is destroyed (its window closed), or close() was called,
// every waiting and every later hand-off returns at once without running anything, so neither
// side ever waits for the other to finish. Nothing here blocks the owner's thread.
//
// A cheap handle: copies share one hand-off. Made on the owner's thread; the other members may be
// called from any thread.
class MainThreadHandOff
{
public:
    // Ties the hand-off to `owner` (it adds a small child object that closes the hand-off when
    // the owner is destroyed). Call on the owner's thread.
    explicit MainThreadHandOff(QObject *owner);

    // Runs `apply` on the owner's thread and waits until it has run; true when it ran. Returns
    // false without running it when the hand-off is closed, also while waiting. Called on the
    // owner's thread itself, runs `apply` there at once. `apply` must not throw (what it throws
    // is dropped).
    bool deliver(std::function<void()> apply) const;

    // Queues `apply` to run on the owner's thread and returns at once; it is dropped if the
    // hand-off closes before its turn. False when already closed.
    bool post(std::function<void()> apply) const;

    // Closes the hand-off for good: releases every waiting deliver() (at application quit, when
    // running jobs must finish their files without reporting back).
    void close() const;

    bool isOpen() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace Tessary
