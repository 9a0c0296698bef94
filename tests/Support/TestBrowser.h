// Plays the user's browser in a login test: opens the address it is given on a
// thread of its own, follows the service's redirect to the callback, and keeps
// the page it ended on. The test's event loop serves the callback meanwhile.
#pragma once

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Base/URLSession.h"
#include "Support/DesktopSession.h"

namespace testing_support {

class TestBrowser {
public:
    ~TestBrowser() { waitForPages(); }

    // Opens the address; true like a desktop that accepted it.
    bool open(const std::string& url)
    {
        opened.push_back(url);
        m_visits.push_back(std::async(std::launch::async, [url] {
            try {
                return platform::URLSession().data(platform::URLRequest { url }).body;
            } catch (const std::exception& error) {
                return std::string("failed: ") + error.what();
            }
        }));
        return true;
    }

    // The pages of every visit, once they have all ended.
    std::vector<std::string> waitForPages()
    {
        std::vector<std::string> pages;
        for (auto& visit : m_visits) {
            spinUntil([&] { return visit.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
            pages.push_back(visit.get());
        }
        m_visits.clear();
        return pages;
    }

    std::vector<std::string> opened;

private:
    std::vector<std::future<std::string>> m_visits;
};

} // namespace testing_support
