#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <utility>

// A tiny HTTP server on 127.0.0.1 for client tests: it records every request and answers each with
// the same canned response. No outside network is ever involved.
class LoopbackHTTPServer final : public QObject
{
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QByteArray target; // the request line's path and query, as sent
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
        // Position of a header in the request, -1 when absent.
        int headerIndex(const QByteArray &name) const;
    };

    enum class Behaviour {
        respond, // send the canned response and close
        stall,   // read the request and never answer
        trickle, // send headers and then one body byte every 50 ms, never finishing
    };

    explicit LoopbackHTTPServer(QObject *parent = nullptr);

    QUrl baseURL() const;
    void setResponse(int status, const QByteArray &body, const QByteArray &contentType = "application/json");
    // Sends these bytes exactly as they are (status line, headers and body), then closes.
    void setRawResponse(const QByteArray &response) { m_response = response; }
    void setBehaviour(Behaviour behaviour) { m_behaviour = behaviour; }

    const QList<Request> &requests() const { return m_requests; }

private:
    void handle(QTcpSocket *socket);

    QTcpServer m_server;
    QByteArray m_response;
    Behaviour m_behaviour = Behaviour::respond;
    QList<Request> m_requests;
};
