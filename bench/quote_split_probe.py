#!/usr/bin/env python3
"""How often TCP over loopback ends a read between the two quotes of a '""'.

A sender writes chat lines as an unmodified station does (Message,"NAME : TEXT" with no line feed,
one send() per line, every quote of the text doubled); a receiver reads whatever is waiting, as
the station's sockets do, and records where each read ended. Afterwards every read end is placed
in the stream: at a line's end, inside a line, or between the two quotes of a '""'; the last are
split again by whether the read was one the framer would complete at once (at most 512 bytes,
its line begun in it). Loopback only; every case is bounded and ends by itself.

    python3 bench/quote_split_probe.py
"""
import multiprocessing as mp
import random
import socket
import time

AT_ONCE_READ_BYTES = 512


def lines(seed, count, min_len, max_len):
    rng = random.Random(seed)
    out = []
    for i in range(count):
        size = rng.randint(min_len, max_len)
        # A quote in every few characters, so that cuts between a pair's quotes are likely.
        text = ''.join(rng.choice('abcdefgh "') for _ in range(size))
        out.append(('Message,"S : %d %s"' % (i, text.replace('"', '""'))).encode())
    return out


def send(port, seed, count, min_len, max_len, gap):
    s = socket.create_connection(('127.0.0.1', port))
    for line in lines(seed, count, min_len, max_len):
        s.sendall(line)
        if gap:
            time.sleep(gap)
    s.close()


def run(name, count, min_len, max_len, gap, reader_rest=0.0, seed=1):
    server = socket.socket()
    server.bind(('127.0.0.1', 0))
    server.listen(1)
    port = server.getsockname()[1]
    sender = mp.Process(target=send, args=(port, seed, count, min_len, max_len, gap))
    sender.start()
    conn, _ = server.accept()
    conn.settimeout(30)
    stream = bytearray()
    ends = []
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        data = conn.recv(1 << 20)
        if not data:
            break
        stream += data
        ends.append(len(stream))
        if reader_rest:
            time.sleep(reader_rest)
    sender.join(10)
    conn.close()
    server.close()

    starts = []
    pos = 0
    for line in lines(seed, count, min_len, max_len):
        starts.append(pos)
        pos += len(line)
    assert bytes(stream) == b''.join(lines(seed, count, min_len, max_len)), 'stream differs'
    line_ends = set(starts[1:]) | {len(stream)}
    inside = inside_short = between = between_at_once = 0
    previous_end = 0
    line_index = 0
    for end in ends[:-1]:
        while line_index + 1 < len(starts) and starts[line_index + 1] < end:
            line_index += 1
        if end in line_ends:
            previous_end = end
            continue
        inside += 1
        if end - previous_end <= AT_ONCE_READ_BYTES:
            inside_short += 1
        # Between a pair's quotes: the byte before is the pair's first, inside the argument.
        if stream[end - 1:end + 1] == b'""':
            quotes = 0
            i = end - 1
            while i >= starts[line_index] and stream[i] == ord('"'):
                quotes += 1
                i -= 1
            # The argument's opening quote plus pairs: an even run before the cut is all pairs.
            if i >= starts[line_index] and stream[i] != ord(','):
                if quotes % 2 == 1:
                    between += 1
                    if end - previous_end <= AT_ONCE_READ_BYTES and starts[line_index] >= previous_end:
                        between_at_once += 1
        previous_end = end
    print('| %s | %d | %d | %d | %d | %d | %d |'
          % (name, count, len(ends), inside, inside_short, between, between_at_once))


if __name__ == '__main__':
    print('| case | lines | reads | reads ending inside a line | of them at most 512 bytes |'
          ' ending between the quotes of a pair | of them short and begun with their line |')
    print('|---|---:|---:|---:|---:|---:|---:|')
    run('paced, 40-400 bytes, 1 ms apart', 3000, 40, 400, 0.001)
    run('paced, 1-60 KiB, 2 ms apart', 500, 1000, 60000, 0.002)
    run('flood, 40-400 bytes', 200000, 40, 400, 0)
    run('flood, 40-400 bytes, reader rests', 200000, 40, 400, 0, reader_rest=0.001)
    run('flood, 1-60 KiB', 3000, 1000, 60000, 0)
    run('flood, 1-60 KiB, reader rests', 3000, 1000, 60000, 0, reader_rest=0.001)
