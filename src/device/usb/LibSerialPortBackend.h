#pragma once

#include "SerialBackend.h"

struct sp_port;

namespace brenlow {

// SerialBackend over libserialport. Owns at most one port handle, released by
// close() or the destructor.
class LibSerialPortBackend final : public SerialBackend {
public:
    LibSerialPortBackend() = default;
    ~LibSerialPortBackend() override;
    LibSerialPortBackend(const LibSerialPortBackend &) = delete;
    LibSerialPortBackend &operator=(const LibSerialPortBackend &) = delete;

    std::optional<std::vector<SerialPortInfo>> listPorts() override;
    bool open(const QString &name) override;
    bool lastOpenWasRefused() const override { return m_openRefused; }
    bool configure() override;
    bool isOpen() const override { return m_port != nullptr; }
    QString openPortName() const override { return m_name; }
    std::optional<int> bytesWaiting() override;
    std::optional<QByteArray> read(int maxBytes) override;
    std::optional<qsizetype> write(QByteArrayView bytes, int timeoutMs) override;
    std::optional<bool> drain(int timeoutMs) override;
    void close() override;
    QString lastError() const override { return m_error; }

private:
    // Records "<what>: <reason>" for a libserialport result code and returns false.
    bool fail(const QString &what, int code);
    bool failNotOpen();

    sp_port *m_port = nullptr;
    QString m_name;
    QString m_error;
    bool m_openRefused = false;
};

} // namespace brenlow
