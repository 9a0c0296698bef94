// An observable value of the main thread. Observers are told of every
// assignment, also when the value does not change, before the value is stored;
// a new observer first receives the current value. A subscription lasts as
// long as its Subscription object, which may outlive the Published itself.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tessivar {

// Ends one observation when it goes away. Move-only.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel)
        : m_cancel(std::move(cancel))
    {
    }
    ~Subscription() { cancel(); }
    Subscription(Subscription&& other) noexcept
        : m_cancel(std::exchange(other.m_cancel, nullptr))
    {
    }
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void cancel()
    {
        if (auto cancel = std::exchange(m_cancel, nullptr))
            cancel();
    }

private:
    std::function<void()> m_cancel;
};

// The observers of one source. An observer may subscribe, unsubscribe or
// assign again while being told; observers added during a notification hear
// from the next one on.
template <typename... Arguments> class ObserverList {
public:
    using Observer = std::function<void(const Arguments&...)>;

    Subscription add(Observer observer)
    {
        auto slot = std::make_shared<Slot>(Slot { std::move(observer), true });
        m_state->entries.push_back(slot);
        std::weak_ptr<State> state = m_state;
        return Subscription([state, weakSlot = std::weak_ptr<Slot>(slot)] {
            auto ended = weakSlot.lock();
            auto owner = state.lock();
            if (!ended || !owner)
                return;
            ended->active = false;
            std::erase(owner->entries, ended);
        });
    }

    void notify(const Arguments&... arguments) const
    {
        const auto entries = m_state->entries;
        for (const auto& slot : entries) {
            if (slot->active)
                slot->observer(arguments...);
        }
    }

    bool isEmpty() const { return m_state->entries.empty(); }

private:
    struct Slot {
        Observer observer;
        bool active;
    };
    struct State {
        std::vector<std::shared_ptr<Slot>> entries;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

template <typename T> class Published {
public:
    using Observer = std::function<void(const T&)>;
    // Runs after the value is stored: the owner's write-through.
    using AfterAssignment = std::function<void(const T&)>;

    explicit Published(T initial = T {}, AfterAssignment afterAssignment = nullptr)
        : m_value(std::move(initial))
        , m_afterAssignment(std::move(afterAssignment))
    {
    }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return m_value; }
    operator const T&() const { return m_value; }
    const T& operator*() const { return m_value; }
    const T* operator->() const { return &m_value; }

    void set(T value)
    {
        m_observers.notify(value);
        m_value = std::move(value);
        if (m_afterAssignment)
            m_afterAssignment(m_value);
    }
    Published& operator=(T value)
    {
        set(std::move(value));
        return *this;
    }

    // An in-place change is one assignment: change(copy) then set.
    template <typename Change> void modify(Change&& change)
    {
        T copy = m_value;
        std::forward<Change>(change)(copy);
        set(std::move(copy));
    }

    [[nodiscard]] Subscription subscribe(Observer observer)
    {
        observer(m_value);
        return m_observers.add(std::move(observer));
    }

    // Hears of later assignments only.
    [[nodiscard]] Subscription observe(Observer observer) { return m_observers.add(std::move(observer)); }

    // Binds this value to follow source: every value source publishes, its
    // current one first, is assigned here.
    [[nodiscard]] Subscription follow(Published<T>& source)
    {
        return source.subscribe([this](const T& value) { set(value); });
    }

private:
    T m_value;
    AfterAssignment m_afterAssignment;
    ObserverList<T> m_observers;
};

} // namespace tessivar
