// Braces outside the awaited expression: a block after a condition, an
// initialiser list the result goes into, a lambda that awaits inside itself.
QCoro::Task<QList<int>> walk(int n)
{
    if (co_await ready(n)) {
        n += 1;
    }
    QList<int> all{co_await count(n), n};
    const auto later = [n]() -> QCoro::Task<> { co_await pause(n); };
    const int chosen = n > 0 ? co_await count(n) : 0;
    co_return QList<int>{chosen, all.size(), co_await count(n)};
}
