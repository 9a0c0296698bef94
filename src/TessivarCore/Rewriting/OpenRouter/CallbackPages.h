// The pages that the browser shows at the end of an OpenRouter login.
#pragma once

#include <string_view>

namespace tessivar {

inline constexpr std::string_view successPage = R"(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>Tessivar - Connected</title>
<style>
body { margin: 0; min-height: 100vh; display: flex; align-items: center; justify-content: center;
  background: linear-gradient(135deg, #667eea 0%, #764ba2 100%); color: white;
  font-family: system-ui, -apple-system, "Segoe UI", sans-serif; }
.card { text-align: center; padding: 40px 60px; background: rgba(255, 255, 255, 0.1); border-radius: 20px;
  backdrop-filter: blur(10px); }
.check { font-size: 64px; margin-bottom: 16px; }
</style>
</head>
<body>
<div class="card">
<div class="check">&#x2713;</div>
<h1>Connected to OpenRouter</h1>
<p>You can close this tab and return to Tessivar.</p>
</div>
</body>
</html>
)";

// The page of a failed login, with the line that says what to do; "{}"
// stands for it.
inline constexpr std::string_view errorPageLayout = R"(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>Tessivar - Error</title>
<style>
body {{ margin: 0; min-height: 100vh; display: flex; align-items: center; justify-content: center;
  background: #f5f5f5; font-family: system-ui, -apple-system, "Segoe UI", sans-serif; }}
.message {{ text-align: center; }}
h1 {{ color: #e74c3c; }}
</style>
</head>
<body>
<div class="message">
<h1>Authentication Failed</h1>
<p>{}</p>
</div>
</body>
</html>
)";

inline constexpr std::string_view errorAdvice = "Please try again from Tessivar.";
// A code cut at the end of what the server reads would fail at the exchange.
inline constexpr std::string_view tooLongAdvice
    = "The answer from OpenRouter was longer than Tessivar can read, so the login did not go through. "
      "Please try again from Tessivar.";

} // namespace tessivar
