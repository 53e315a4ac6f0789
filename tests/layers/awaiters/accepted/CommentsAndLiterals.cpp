// What comments and literals say is no code: co_await Waiter{state};
/* co_await send(Args{p}); STEP_OR(after([p] {}), co_return); */
QCoro::Task<> walk()
{
    co_await typeLine(QStringLiteral("print({1: [2]})")); // co_await Waiter{state};
    co_await typeLine(QStringLiteral("quote \" co_await X{} \\"), QLatin1Char('{'));
    co_await typeLine(QString::fromUtf8(R"py(def f(): return {"a": Args{1}})py"));
    co_await pause(0x7ff4'0a65);
}
