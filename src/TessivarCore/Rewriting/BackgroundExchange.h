// Sends one HTTP request on a thread of its own and lets a main-thread
// coroutine await the answer; a transport failure is thrown to the awaiting
// caller, as the session threw it.
#pragma once

#include <memory>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

#include "Platform/Base/UrlSession.h"

namespace tessivar {

QCoro::Task<platform::DataResult> sendInBackground(
    std::shared_ptr<platform::UrlSession> session, platform::UrlRequest request);

} // namespace tessivar
