#!/usr/bin/env python3
"""Reference predictor coefficients for LinearPredictionTest.cpp, computed independently in
double precision: direct-sum tapered autocorrelation and a Levinson-Durbin solve.

The frame is an AR(4) process driven by the 15-bit generator (seed 12345), built in double and
rounded to single precision exactly as the test builds it."""
import struct


def f32(v):
    return struct.unpack('f', struct.pack('f', v))[0]


def frame(n):
    state = 12345
    x1 = x2 = x3 = x4 = 0.0
    out = []
    for _ in range(n):
        state = (state * 214013 + 2531011) & 0xFFFFFFFF
        r = (state >> 16) & 0x7FFF
        w = (r - 16384) / 16384.0
        x = w + 1.6 * x1 - 1.2 * x2 + 0.5 * x3 - 0.1 * x4
        x4, x3, x2, x1 = x3, x2, x1, x
        out.append(f32(0.25 * x))
    return out


def tapered_autocorrelation(x, lags):
    n = len(x)
    half = n // 2
    r = []
    for j in range(lags):
        s = sum(x[k] * x[k + j] for k in range(n - j))
        if j < half:
            s *= (half - j) / n
        r.append(s)
    return r


def levinson(r, p):
    a = [0.0] * (p + 1)
    err = r[0]
    for i in range(1, p + 1):
        acc = r[i] - sum(a[k] * r[i - k] for k in range(1, i))
        k = acc / err
        new = a[:]
        new[i] = k
        for j in range(1, i):
            new[j] = a[j] - k * a[i - j]
        a = new
        err *= (1.0 - k * k)
    return a[1:]


if __name__ == '__main__':
    for n, p in ((256, 4), (1024, 12)):
        x = frame(n)
        r = tapered_autocorrelation(x, p + 1)
        a = levinson(r, p)
        print(f'// n = {n}, order = {p}')
        print('{' + ', '.join(f'{v:.9g}' for v in a) + '}')
