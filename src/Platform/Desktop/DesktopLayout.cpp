#include "Platform/Desktop/DesktopLayout.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {
namespace {

DesktopLayout& owner(void* data)
{
    return *static_cast<DesktopLayout*>(data);
}

const wl_keyboard_listener keyboardListener {
    .keymap =
        [](void* data, wl_keyboard*, uint32_t format, int32_t descriptor, uint32_t size) {
            if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1)
                owner(data).adopt(descriptor, size);
            ::close(descriptor);
        },
    .enter = [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
    .leave = [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
    .key = [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {},
    .modifiers = [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
    .repeat_info = [](void*, wl_keyboard*, int32_t, int32_t) {},
};

std::string mappedText(int descriptor, uint32_t size)
{
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
    if (mapped == MAP_FAILED)
        return {};
    std::string text(static_cast<const char*>(mapped), size);
    ::munmap(mapped, size);
    return text.substr(0, text.find('\0'));
}

// Every keysym of every key, layout group and level of the map.
std::set<uint32_t> keysymsOf(xkb_keymap* keymap)
{
    std::set<uint32_t> keysyms;
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= xkb_keymap_max_keycode(keymap); ++key) {
        for (xkb_layout_index_t group = 0; group < xkb_keymap_num_layouts_for_key(keymap, key); ++group) {
            for (xkb_level_index_t level = 0; level < xkb_keymap_num_levels_for_key(keymap, key, group); ++level) {
                const xkb_keysym_t* syms = nullptr;
                const int count = xkb_keymap_key_get_syms_by_level(keymap, key, group, level, &syms);
                keysyms.insert(syms, syms + count);
            }
        }
    }
    return keysyms;
}

} // namespace

DesktopLayout::DesktopLayout()
{
    if (m_connection.seat()) {
        m_keyboard = wl_seat_get_keyboard(m_connection.seat());
        wl_keyboard_add_listener(m_keyboard, &keyboardListener, this);
        m_connection.roundtrip();
    }
}

DesktopLayout::~DesktopLayout()
{
    if (m_keyboard)
        wl_keyboard_destroy(m_keyboard);
    m_connection.flush();
}

bool DesktopLayout::yields(uint32_t keysym) const
{
    std::lock_guard lock(m_mutex);
    return !m_known || m_keysyms.contains(keysym);
}

void DesktopLayout::adopt(int descriptor, uint32_t size)
{
    const std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(XKB_CONTEXT_NO_FLAGS), &xkb_context_unref);
    const std::string text = mappedText(descriptor, size);
    const std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(context
            ? xkb_keymap_new_from_string(
                context.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
            : nullptr,
        &xkb_keymap_unref);
    if (!keymap)
        return;
    std::lock_guard lock(m_mutex);
    m_keysyms = keysymsOf(keymap.get());
    m_known = true;
}

} // namespace platform
