// Functions' and methods' results, with members, literals and calls as arguments.
QCoro::Task<> walk(const Picked *picked, int ms)
{
    co_await Registry::get<Scheduler>().delay(ms);
    co_await scheduler().delay(1'000);
    co_await openFromPath(picked->path);
    co_await open(downloads());
    co_await CodingViewHeader::sendAscii_handshake(QStringLiteral("import velmora"));
    co_await typeLine(QLatin1String("x"), QLatin1Char('y'));
    co_await Talvane::talvaneStatus(payload.mid(2));
    co_await commitFile(std::move(*rule));
    co_await items[index];
}
