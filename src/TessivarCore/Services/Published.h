// An observable value of the main thread: every assignment is told to each
// observer, also one that does not change the value, and a new subscription is
// first told the current value. A subscription ends when its handle is destroyed.
#pragma once

#include <functional>
#include <map>
#include <memory>

namespace tessivar {

template <typename T> class Published {
public:
    using Observer = std::function<void(const T&)>;

    class Subscription {
    public:
        Subscription() = default;
        explicit Subscription(std::function<void()> cancel)
            : m_cancel(std::move(cancel))
        {
        }
        Subscription(Subscription&&) noexcept = default;
        Subscription& operator=(Subscription&& other) noexcept
        {
            if (m_cancel)
                m_cancel();
            m_cancel = std::exchange(other.m_cancel, nullptr);
            return *this;
        }
        ~Subscription()
        {
            if (m_cancel)
                m_cancel();
        }

    private:
        std::function<void()> m_cancel;
    };

    explicit Published(T value = T {})
        : m_value(std::move(value))
    {
    }

    const T& get() const { return m_value; }
    operator const T&() const { return m_value; }

    Published& operator=(T value)
    {
        m_value = std::move(value);
        // A copy, so an observer may subscribe or unsubscribe while being told.
        const auto observers = *m_observers;
        for (const auto& [identifier, observer] : observers)
            observer(m_value);
        return *this;
    }

    [[nodiscard]] Subscription subscribe(Observer observer)
    {
        observer(m_value);
        const int identifier = m_nextIdentifier++;
        m_observers->emplace(identifier, std::move(observer));
        std::weak_ptr<std::map<int, Observer>> observers = m_observers;
        return Subscription([observers, identifier] {
            if (auto list = observers.lock())
                list->erase(identifier);
        });
    }

private:
    T m_value;
    std::shared_ptr<std::map<int, Observer>> m_observers = std::make_shared<std::map<int, Observer>>();
    int m_nextIdentifier = 0;
};

} // namespace tessivar
