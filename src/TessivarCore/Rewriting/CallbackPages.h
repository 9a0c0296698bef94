// The two pages that the browser shows at the end of an OpenRouter login.
#pragma once

#include <string_view>

namespace tessivar {

// Complete in itself: the styles are inline and no script, image or font is fetched, so a single
// response delivers the whole page. The raw string ends at the first closing parenthesis followed
// by a double quote, so an attribute such as onclick="f()" would cut it short.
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

// Fixed text without a placeholder: it gives no cause for the failure. The doctype stands directly
// after the opening parenthesis, so no blank line precedes it.
inline constexpr std::string_view errorPage = R"(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>Tessivar - Error</title>
<style>
body { margin: 0; min-height: 100vh; display: flex; align-items: center; justify-content: center;
  background: #f5f5f5; font-family: system-ui, -apple-system, "Segoe UI", sans-serif; }
.message { text-align: center; }
h1 { color: #e74c3c; }
</style>
</head>
<body>
<div class="message">
<h1>Authentication Failed</h1>
<p>Please try again from Tessivar.</p>
</div>
</body>
</html>
)";

} // namespace tessivar
