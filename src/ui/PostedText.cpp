/*
 * Keeps texts in one process-wide map under increasing tokens, behind a mutex because Keep and
 * Take may run on different threads. Take removes the text it returns, so a token's text is handed
 * out at most once.
 */
#include "ui/PostedText.h"

#include <map>
#include <mutex>

namespace posted_text {
namespace {

struct Store {
    std::mutex mutex;
    std::map<plat::WPARAM, std::string> texts;
    plat::WPARAM next = 1;
};

Store& TheStore()
{
    static Store store;
    return store;
}

}  // namespace

plat::WPARAM Keep(std::string text)
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    const plat::WPARAM token = store.next++;
    // When next wraps from the largest value to 0 it restarts at 1, so 0 stays free to mean no
    // text.
    if (store.next == 0)
        store.next = 1;
    store.texts.emplace(token, std::move(text));
    return token;
}

std::string Take(plat::WPARAM token)
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    const auto it = store.texts.find(token);
    if (it == store.texts.end())
        return {};
    std::string text = std::move(it->second);
    store.texts.erase(it);
    return text;
}

}  // namespace posted_text
