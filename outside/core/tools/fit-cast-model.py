#!/usr/bin/env python3
"""Fits the core's learned cast model and writes outside/core/src/cast-model.bin
(the build turns it into CastWeights.inc).

    cmake --build build --target vxm-cast-samples
    build/bin/vxm-cast-samples outside/core/tools/cast-tune-photos.txt /tmp/cast-samples.bin
    python3 outside/core/tools/fit-cast-model.py [--jobs N] /tmp/cast-samples.bin outside/core/src/cast-model.bin

The shipped model is fitted on the tune photographs (cast-tune-photos.txt,
read where their packages install them). cast-fit-photos.txt lists 175
photographs of packages neither photograph set uses, relative to the folder
of scripts/fetch-test-photos.sh --wallpapers:

    build/bin/vxm-cast-samples outside/core/tools/cast-fit-photos.txt /tmp/cast-samples.bin 12 \
        "$(scripts/fetch-test-photos.sh --wallpapers)"

--jobs N shares the samples among N processes (the same result to rounding, sooner).

With --folds K it first fits K times, each time holding out a share of the
photographs, and prints the held-out error beside that of the core's
grey-surface estimate (recorded with every sample); then it fits on all.

Needs numpy (Debian: python3-numpy). The score of a light L for a picture is
sum_c sum_x h_c[x] * f_c[x - L] + b[L] on wrapped log-chroma histograms; the
posterior over lights is its softmax. The filters f_c and the prior b are
fitted by Adam on a log-likelihood (a narrow target around the true light)
plus the expected squared error, with smoothness and size penalties.
"""
import multiprocessing
import os
import struct
import sys

import numpy as np

VERSION = 1
STEP = 1.0 / 32.0


def load(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"VXCS":
        sys.exit("not a sample file: " + path)
    count, bins, channels, fields = struct.unpack("<IIII", data[4:20])
    record = fields + channels * bins * bins
    values = np.frombuffer(data, dtype="<f4", offset=20)
    if fields < 6 or values.size != count * record:
        sys.exit("sample file size does not match its header")
    values = values.reshape(count, record)
    info = values[:, :fields].astype(np.float64)  # light u, v, photograph, grey estimate u, v, uncertainty
    hist = values[:, fields:].reshape(count, channels, bins, bins).astype(np.float32)
    return info, hist, bins, channels


def wrapped(d, bins):
    return (d + bins / 2) % bins - bins / 2


def laplacian(a):
    return (np.roll(a, 1, -1) + np.roll(a, -1, -1) + np.roll(a, 1, -2) + np.roll(a, -1, -2) - 4 * a)


_CHUNKS = []  # per worker: spectra, dist2, target of a share of the samples (inherited by fork)


def _prepare(truth, hist, bins):
    idx = np.arange(bins)
    # Wrapped squared distance (log-chroma) of every light to each true one.
    tu = truth[:, 0] / STEP
    tv = truth[:, 1] / STEP
    du = wrapped(idx[None, :] - tu[:, None], bins)
    dv = wrapped(idx[None, :] - tv[:, None], bins)
    dist2 = (((du ** 2)[:, :, None] + (dv ** 2)[:, None, :]) * STEP * STEP).astype(np.float32)
    target = np.exp(-dist2 / (2 * (1.5 * STEP) ** 2))
    target /= target.sum(axis=(1, 2), keepdims=True)
    spectra = np.fft.rfft2(hist).astype(np.complex64)  # n, channels, bins, bins // 2 + 1
    return spectra, dist2, target


def _chunk_gradient(args):
    """Sums over one share of the samples: the gradient of the data terms
    (divided by the whole count n), the likelihood and the expected error."""
    k, fs, b, n, bins, channels, expected_weight = args
    spectra, dist2, target = _CHUNKS[k]
    score = np.fft.irfft2((spectra * np.conj(fs).astype(np.complex64)[None]).sum(axis=1), s=(bins, bins))
    score = score.astype(np.float32) + b[None].astype(np.float32)
    score -= score.max(axis=(1, 2), keepdims=True)
    p = np.exp(score)
    p /= p.sum(axis=(1, 2), keepdims=True)
    expected = (p * dist2).sum(axis=(1, 2))
    likelihood = -(target * np.log(p + 1e-30)).sum(axis=(1, 2))
    g = (p - target) + expected_weight * p * (dist2 - expected[:, None, None])
    g /= n
    grad = np.empty((channels + 1, bins, bins))
    gs = np.fft.rfft2(g).astype(np.complex64)
    grad[:channels] = np.fft.irfft2(np.einsum("ncuv,nuv->cuv", spectra, np.conj(gs)), s=(bins, bins))
    grad[channels] = g.sum(axis=0)
    return grad, likelihood.sum(), expected.sum()


def fit(truth, hist, bins, channels, iterations=200, smooth_f=1e-5, size_f=0.0, smooth_b=1e-5, size_b=0.0,
        rate=1.0, expected_weight=20.0, jobs=1):
    """Adam on the loss; with jobs > 1 the samples are shared among that many
    processes (the same sums, added in the same order)."""
    n = truth.shape[0]
    shares = np.array_split(np.arange(n), max(1, jobs))
    _CHUNKS.clear()
    for share in shares:
        _CHUNKS.append(_prepare(truth[share], hist[share], bins))
    pool = multiprocessing.get_context("fork").Pool(len(shares)) if len(shares) > 1 else None

    params = np.zeros((channels + 1, bins, bins))
    m = np.zeros_like(params)
    v = np.zeros_like(params)
    beta1, beta2 = 0.9, 0.999
    for it in range(1, iterations + 1):
        f, b = params[:channels], params[channels]
        fs = np.fft.rfft2(f)
        work = [(k, fs, b, n, bins, channels, expected_weight) for k in range(len(shares))]
        parts = pool.map(_chunk_gradient, work) if pool else [_chunk_gradient(w) for w in work]
        grad = np.zeros_like(params)
        likelihood = expected = 0.0
        for part in parts:
            grad += part[0]
            likelihood += part[1]
            expected += part[2]
        loss = likelihood / n + expected_weight * expected / n
        grad[:channels] += -2 * smooth_f * laplacian(f) + 2 * size_f * f
        grad[channels] += -2 * smooth_b * laplacian(b) + 2 * size_b * b
        m = beta1 * m + (1 - beta1) * grad
        v = beta2 * v + (1 - beta2) * grad * grad
        step = rate * 0.5 * (1 + np.cos(np.pi * (it - 1) / iterations))  # cosine decay
        params -= step * (m / (1 - beta1 ** it)) / (np.sqrt(v / (1 - beta2 ** it)) + 1e-8)
        if it % 25 == 0 or it == 1:
            print("iteration %d: loss %.4f, rms error %.4f" % (it, loss, np.sqrt(expected / n)), flush=True)
    if pool:
        pool.close()
        pool.join()
    _CHUNKS.clear()
    return params


def estimate(params, hist, bins, channels):
    """Posterior mean near the peak, as the core computes it."""
    fs = np.fft.rfft2(params[:channels])
    score = np.fft.irfft2((np.fft.rfft2(hist) * np.conj(fs)[None]).sum(axis=1), s=(bins, bins)) + params[channels][None]
    out = np.zeros((hist.shape[0], 2))
    for k in range(hist.shape[0]):
        s = score[k]
        p = np.exp(s - s.max())
        bu, bv = np.unravel_index(np.argmax(s), s.shape)
        r = np.arange(-12, 13)
        w = p[np.ix_((bu + r) % bins, (bv + r) % bins)]
        mu = (w.sum(axis=1) * r).sum() / w.sum()
        mv = (w.sum(axis=0) * r).sum() / w.sum()
        out[k] = [wrapped(bu + mu, bins) * STEP, wrapped(bv + mv, bins) * STEP]
    return out


def angles(a, b):
    ra = np.stack([np.exp(a[:, 0]), np.ones(len(a)), np.exp(a[:, 1])], axis=1)
    rb = np.stack([np.exp(b[:, 0]), np.ones(len(b)), np.exp(b[:, 1])], axis=1)
    c = (ra * rb).sum(1) / np.linalg.norm(ra, axis=1) / np.linalg.norm(rb, axis=1)
    return np.degrees(np.arccos(np.clip(c, -1, 1)))


def fnv1a(data):
    h = 2166136261
    for byte in data:
        h = ((h ^ byte) * 16777619) & 0xFFFFFFFF
    return h


def write(params, bins, channels, path):
    blob = b"VXCM" + struct.pack("<IIfI", VERSION, bins, STEP, channels)
    blob += params.astype("<f4").tobytes()
    blob += struct.pack("<I", fnv1a(blob))
    with open(path + ".part", "wb") as f:
        f.write(blob)
    os.replace(path + ".part", path)


def summary(err):
    return "median %.2f, mean %.2f, 95th %.2f" % (np.median(err), err.mean(), np.percentile(err, 95))


def main():
    args = sys.argv[1:]
    folds, only, jobs = 0, None, 1
    if len(args) >= 4 and args[0] == "--jobs":
        jobs = int(args[1])
        args = args[2:]
    if len(args) >= 4 and args[0] == "--folds":
        folds = int(args[1])
        args = args[2:]
        if len(args) == 4 and args[0] == "--fold":  # one fold alone, for running the folds side by side
            only = int(args[1])
            args = args[2:]
    if len(args) != 2:
        sys.exit(__doc__)
    info, hist, bins, channels = load(args[0])
    truth, photo, grey = info[:, :2], info[:, 2].astype(int), info[:, 3:5]
    print("%d samples of %d photographs" % (truth.shape[0], len(np.unique(photo))))
    if folds > 1:
        held = np.zeros_like(truth)
        order = np.random.default_rng(20).permutation(np.unique(photo))
        for k in range(folds) if only is None else [only]:
            out = np.isin(photo, order[k::folds])
            params = fit(truth[~out], hist[~out], bins, channels, jobs=jobs)
            held[out] = estimate(params, hist[out], bins, channels)
        if only is not None:
            out = np.isin(photo, order[only::folds])
            np.save("%s.fold%d.npy" % (args[0], only), np.concatenate([info[out, :6], held[out]], axis=1))
            return
        learned_err, grey_err = angles(held, truth), angles(grey, truth)
        print("held out by photograph: learned %s; grey surfaces %s degrees" % (summary(learned_err), summary(grey_err)))
        for p in np.unique(photo):
            mine = photo == p
            print("  photograph %d: learned median %.2f, grey median %.2f"
                  % (p, np.median(learned_err[mine]), np.median(grey_err[mine])))
        np.save(args[0] + ".held.npy", np.concatenate([info[:, :6], held], axis=1))
    params = fit(truth, hist, bins, channels, jobs=jobs)
    err = angles(estimate(params, hist, bins, channels), truth)
    print("fitted samples: angular error %s degrees" % summary(err))
    write(params, bins, channels, args[1])


if __name__ == "__main__":
    main()
