#include "curve/FoldRunWindow.h"

namespace shaper::model
{
namespace
{
    // Trivially constructible, so the per-thread instance needs no dynamic initialisation and
    // reading it on the audio thread allocates nothing.
    thread_local FoldRunWindow threadWindow;
} // namespace

const FoldRunWindow& FoldRunWindow::current() noexcept
{
    return threadWindow;
}

FoldRunWindowScope::FoldRunWindowScope (const FoldRunWindow& window) noexcept
    : saved (threadWindow)
{
    threadWindow = window;
}

FoldRunWindowScope::~FoldRunWindowScope()
{
    threadWindow = saved;
}

} // namespace shaper::model
