/*
 * Keeps a list of registrations per event name and calls them directly on dispatch. Adding appends
 * to the list, while lookup and removal compare target and method. Dispatch walks the live list
 * backwards by index, because callbacks may change the table while it runs.
 */
#include "services/TTEventDispatcher.h"

#include <cstdio>

#include "runtime/Log.h"

bool TTEventDispatcher::AddEventListener(const std::string& eventType, const TTListenerSelector& selector) {
  if (eventType.empty()) return false;
  // A duplicate only logs a warning: it is then called twice per dispatch and takes two removals
  // to go.
  if (HasEventListener(eventType, selector)) rt::LogWarn("重复监听！type=" + eventType);
  auto pair = std::make_shared<TTPairOfListenerAndSelector>();
  pair->listener = selector.target();
  pair->selector = selector;
  m_dictListeners[eventType].push_back(std::move(pair));
  return true;
}

bool TTEventDispatcher::HasEventListener(const std::string& eventType, const TTListenerSelector& selector) const {
  auto it = m_dictListeners.find(eventType);
  if (it == m_dictListeners.end()) return false;
  for (const PairPtr& p : it->second)
    if (p->selector == selector) return true;
  return false;
}

bool TTEventDispatcher::RemoveEventListener(const std::string& eventType, const TTListenerSelector& selector) {
  // Checking first also keeps operator[] below from creating an empty list for an unknown name.
  if (!HasEventListener(eventType, selector)) return false;
  auto& list = m_dictListeners[eventType];
  for (auto it = list.begin(); it != list.end(); ++it)
    if ((*it)->selector == selector) {
      list.erase(it);
      return true;
    }
  return false;
}

// The pointer is only compared and printed, not dereferenced. Going backwards, an erase shifts
// only entries already examined.
void TTEventDispatcher::RemoveAllEventListenersWithTarget(const void* target) {
  for (auto& [name, list] : m_dictListeners)
    for (size_t i = list.size(); i-- > 0;)
      if (list[i]->listener == target) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  char text[32];
  std::snprintf(text, sizeof text, "%p", target);
  rt::LogInfo(std::string("removeAllEventListenersWithTarget by ") + text);
}

bool TTEventDispatcher::RemoveAllEventListeners(const std::string& eventType) {
  if (eventType.empty()) {
    m_dictListeners.clear();
    return true;
  }
  auto it = m_dictListeners.find(eventType);
  // Empties the list but keeps the name's entry in the map.
  if (it != m_dictListeners.end()) it->second.clear();
  return false;
}

int32_t TTEventDispatcher::DispatchEvent(const std::string& eventType, const std::any& data) {
  // The temporary event holds copies of name and payload until the dispatch returns.
  return DispatchEvent(TTEvent{eventType, data});
}

int32_t TTEventDispatcher::DispatchEvent(const TTEvent& event) {
  auto found = m_dictListeners.find(event.eventType);
  if (found == m_dictListeners.end()) return 0;
  const size_t count = found->second.size();
  // Newest first; each position is read from the live list, so a callback may remove itself or
  // newer registrations, and registrations added meanwhile wait for the next dispatch.
  for (size_t i = count; i-- > 0;) {
    // Looked up anew each time, since a callback may have cleared the whole table and left the
    // earlier iterator invalid.
    auto it = m_dictListeners.find(event.eventType);
    if (it == m_dictListeners.end()) break;
    // The list may have shrunk below i, so lower positions are tried next.
    if (i >= it->second.size()) continue;
    PairPtr pair = it->second[i];  // kept alive while its callback runs
    pair->selector(event.data);
  }
  return static_cast<int32_t>(count);
}
