# Turns the CSV files of the benchmark programs (concatenated) into the plain
# table of tools/bench.sh: medians of the CPU time per iteration, the
# coefficient of variation over the repetitions (cv), and the derived ratios,
# growth exponents and memory figures.

function unquote(s) {
    gsub(/"/, "", s)
    return s
}

# "BM_PilePelk/125/iterations:100/repeats:5_median" -> "BM_PilePelk/125"
function base(name,    b) {
    b = name
    sub(/_(mean|median|stddev|cv)$/, "", b)
    sub(/\/repeats:[0-9]+/, "", b)
    sub(/\/iterations:[0-9]+/, "", b)
    sub(/\/real_time/, "", b)
    return b
}

function toMicros(value, unit) {
    if (unit == "ns") return value / 1000
    if (unit == "ms") return value * 1000
    if (unit == "s") return value * 1000000
    return value
}

$1 == "name" {
    for (i = 1; i <= NF; ++i) {
        column[unquote($i)] = i
    }
    next
}

# The context lines before the header (date, machine, load).
$1 !~ /^"/ {
    next
}

{
    name = unquote($1)
    key = base(name)
    # The programs' own "_cv" rows carry a wrong scale in CSV; the
    # coefficient of variation is taken from the mean and the deviation.
    if (name ~ /_mean$/) {
        mean[key] = $(column["cpu_time"])
        for (c in column) {
            if (c != "" && column[c] > 10 && $(column[c]) != "") counterMean[key, c] = $(column[c])
        }
        next
    }
    if (name ~ /_stddev$/) {
        deviation[key] = $(column["cpu_time"])
        for (c in column) {
            if (c != "" && column[c] > 10 && $(column[c]) != "") counterDev[key, c] = $(column[c])
        }
        next
    }
    if (name ~ /_cv$/) {
        next
    }
    # A median row, or the only row of a benchmark run once.
    if (name !~ /_median$/ && (key in us)) {
        next
    }
    us[key] = toMicros($(column["cpu_time"]), unquote($(column["time_unit"])))
    for (c in column) {
        if (c != "" && column[c] > 10 && $(column[c]) != "") {
            counter[key, c] = $(column[c])
        }
    }
}

function fmt(micros) {
    if (micros == "") return "-"
    if (micros >= 10000) return sprintf("%.1f ms", micros / 1000)
    if (micros >= 1000) return sprintf("%.2f ms", micros / 1000)
    if (micros < 10) return sprintf("%.2f us", micros)
    return sprintf("%.1f us", micros)
}

function noise(key) {
    if (!(key in mean) || mean[key] <= 0) return "-"
    return sprintf("%.0f%%", 100 * deviation[key] / mean[key])
}

function exponent(t1, t0, n1, n0) {
    if (t0 <= 0 || t1 <= 0) return "-"
    return sprintf("%.2f", log(t1 / t0) / log(n1 / n0))
}

END {
    print ""
    print "1. Layer overhead: time per step, pile of N boxes on a plane, both stepped alternately"
    printf "%-8s %12s %12s %8s %12s %10s\n", "N", "pelk", "direct ODE", "ratio", "ratio cv", "drift"
    split("125 500 1000 2000 4000", sizes, " ")
    for (i = 1; i <= 5; ++i) {
        k = "BM_Overhead/" sizes[i]
        if (!(k in us)) continue
        rcv = "-"
        if (counterMean[k, "ratio"] > 0) {
            rcv = sprintf("%.1f%%", 100 * counterDev[k, "ratio"] / counterMean[k, "ratio"])
        }
        printf "%-8s %12s %12s %8.3f %12s %10g\n", sizes[i], fmt(counter[k, "pelk_us"]),
            fmt(counter[k, "ode_us"]), counter[k, "ratio"], rcv, counter[k, "drift"]
    }

    print ""
    print "2. Scaling: time per step through pelk; exponent against the previous size; idle scenes"
    print "   (boxes asleep on the ground, a settled pile asleep) as a share of the pile awake"
    printf "%-6s %10s %5s %6s %10s %5s %6s %8s %10s %10s %7s %8s\n", "N", "pile", "cv", "exp",
        "asleep", "cv", "exp", "us/body", "asleep ODE", "settled", "asleep%", "settled%"
    split("125 500 2000 8000", sizes, " ")
    for (i = 1; i <= 4; ++i) {
        p = "BM_PilePelk/" sizes[i]; a = "BM_AsleepPelk/" sizes[i]; o = "BM_AsleepOde/" sizes[i]
        t = "BM_SettledPilePelk/" sizes[i]
        if (!(p in us) && !(a in us)) continue
        ep = "-"; ea = "-"
        if (i > 1) {
            pp = "BM_PilePelk/" sizes[i - 1]; pa = "BM_AsleepPelk/" sizes[i - 1]
            ep = exponent(us[p], us[pp], sizes[i], sizes[i - 1])
            ea = exponent(us[a], us[pa], sizes[i], sizes[i - 1])
        }
        sa = (us[p] > 0) ? sprintf("%.1f%%", 100 * us[a] / us[p]) : "-"
        st = (us[p] > 0 && (t in us)) ? sprintf("%.1f%%", 100 * us[t] / us[p]) : "-"
        printf "%-6s %10s %5s %6s %10s %5s %6s %8.3f %10s %10s %7s %8s\n", sizes[i], fmt(us[p]),
            noise(p), ep, fmt(us[a]), noise(a), ea, us[a] / sizes[i], fmt(us[o]),
            ((t in us) ? fmt(us[t]) : "-"), sa, st
    }

    print ""
    print "2b. Root space kinds: time per step through pelk (hash, the default; sweep and prune with --space sap or PELK_SPACE=sap)"
    printf "%-34s %14s %16s %14s\n", "scene", "hash", "sweep and prune", "quadtree"
    split("0/500 1/500 2/500 0/2000 1/2000 2/2000 3/0", scenes, " ")
    split("pile of 500 falling|pile of 500 at rest, asleep|500 boxes asleep on the ground|pile of 2000 falling|pile of 2000 at rest, asleep|2000 boxes asleep on the ground|shipped scene", sceneLabels, "|")
    for (i = 1; i <= 7; ++i) {
        h = "BM_SpaceKind/0/" scenes[i]; sp = "BM_SpaceKind/1/" scenes[i]; q = "BM_SpaceKind/2/" scenes[i]
        if (!(h in us)) continue
        printf "%-34s %14s %16s %14s\n", sceneLabels[i], fmt(us[h]), fmt(us[sp]), fmt(us[q])
    }

    print ""
    print "3. Blueprint of 10,000 solids and 2,000 joints"
    t = "BM_TinyXmlParse/10000"; l = "BM_LoadFile/10000"; g = "BM_GetBlueprint/10000"
    printf "%-34s %12s %6s\n", "bare TinyXML parse", fmt(us[t]), noise(t)
    printf "%-34s %12s %6s   %.2f x parse\n", "loadFile", fmt(us[l]), noise(l),
        (us[t] > 0 ? us[l] / us[t] : 0)
    printf "%-34s %12s %6s\n", "getBlueprint", fmt(us[g]), noise(g)
    split("1250 2500 5000 10000", sizes, " ")
    for (i = 1; i <= 4; ++i) {
        k = "BM_Instantiate/" sizes[i]
        if (!(k in us)) continue
        e = (i > 1) ? exponent(us[k], us["BM_Instantiate/" sizes[i - 1]], sizes[i], sizes[i - 1]) : "-"
        printf "%-34s %12s %6s   exponent %s\n", "instantiateBlueprint " sizes[i] " solids", fmt(us[k]),
            noise(k), e
    }
    # Saving the world back into its file (every pose changed), and one more
    # placed solid taken in.
    split("1250 10000", sizes, " ")
    for (i = 1; i <= 2; ++i) {
        k = "BM_SaveWorld/" sizes[i]
        if (k in us) {
            printf "%-34s %12s %6s\n", "save, " sizes[i] " solids moved", fmt(us[k]), noise(k)
        }
    }
    k = "BM_AddPlacedSolid/10000"
    if (k in us) {
        printf "%-34s %12s %6s\n", "place a solid among 10,000", fmt(us[k]), noise(k)
    }

    print ""
    print "4. Queries: time per query"
    printf "%-34s %12s %12s %10s %12s\n", "", "1,000 solids", "10,000", "10k / 1k", "30,000"
    split("BM_TouchingPelk BM_FireProbePelk BM_RayPelk BM_TouchingOde", names, " ")
    split("findTouchingSolids (r 0.25 probe)|probe made, asked, destroyed|castRay, 3 units|ODE root space alone", labels, "|")
    for (i = 1; i <= 4; ++i) {
        s = names[i] "/1000"; b = names[i] "/10000"; h = names[i] "/30000"
        if (!(s in us)) continue
        printf "%-34s %12s %12s %10s %12s\n", labels[i], fmt(us[s]), fmt(us[b]),
            (us[s] > 0 ? sprintf("%.2f", us[b] / us[s]) : "-"), ((h in us) ? fmt(us[h]) : "-")
    }

    print ""
    print "5. Memory"
    m = "BM_MemoryPerSolid/10000"
    if (m in us) {
        printf "%-34s %10.2f KiB per solid (peak %.1f MB)\n", "10,000-solid scene",
            counter[m, "KiB_per_solid"], counter[m, "peak_MB"]
    }
    c = "BM_MemoryChurn/100000"
    if (c in us) {
        printf "%-34s %10.0f KiB resident, %.0f KiB heap growth from step 10,000 to 100,000 (resident %.1f MB)\n",
            "100,000 steps with motors, probes", counter[c, "growth_KiB"],
            counter[c, "heap_growth_KiB"], counter[c, "rss_MB"]
    }

    print ""
    print "6. Demo frame without drawing (advance, entity updates, fires, removal)"
    f0 = "BM_DemoFrame/0"; f1 = "BM_DemoFrame/100"
    if (f0 in us) {
        printf "%-34s %9.3f ms per frame  cv %s\n", "shipped scene", us[f0] / 1000, noise(f0)
        printf "%-34s %9.3f ms per frame  cv %s\n", "with 100 burning crates", us[f1] / 1000, noise(f1)
        v0 = "BM_DemoFrameViews/0"; v1 = "BM_DemoFrameViews/100"
        if (v0 in us) {
            printf "%-34s %9.3f ms per frame  cv %s  (%.2f x views off)\n",
                "shipped scene, every view on", us[v0] / 1000, noise(v0), us[v0] / us[f0]
            printf "%-34s %9.3f ms per frame  cv %s  (%.2f x views off)\n",
                "100 burning crates, every view on", us[v1] / 1000, noise(v1), us[v1] / us[f1]
        }
    } else {
        print "not run (the programs were not built)"
    }

    print ""
    print "7. Sandbox history: recording every step, capture and restore, memory"
    h0 = "BM_HistoryRecording/30"; h1 = "BM_HistoryRecording/620"
    hs = "BM_HistoryRecording/0"; hp = "BM_HistoryRecordingPile/1000"
    if (h0 in us) {
        printf "%-34s %9.2f us per frame plain, %.2f us recorded, ratio %.3f, %d states\n",
            "shipped scene, first second", counter[hs, "plain_us"], counter[hs, "recorded_us"],
            counter[hs, "ratio"], counter[hs, "states"]
        printf "%-34s %9.2f us per frame plain, %.2f us recorded, ratio %.3f, %.2f us per capture\n",
            "shipped scene, first 10 s", counter[h0, "plain_us"], counter[h0, "recorded_us"],
            counter[h0, "ratio"], counter[h0, "capture_us"]
        printf "%-34s %9.2f us per frame plain, %.2f us recorded, ratio %.3f, %.2f us per capture\n",
            "shipped scene, at rest", counter[h1, "plain_us"], counter[h1, "recorded_us"],
            counter[h1, "ratio"], counter[h1, "capture_us"]
        printf "%-34s %9.2f us per frame plain, %.2f us recorded, ratio %.3f\n",
            "1,000 boxes falling (1 s kept)", counter[hp, "plain_us"], counter[hp, "recorded_us"],
            counter[hp, "ratio"]
        c = "BM_CaptureRestore/10000"
        printf "%-34s %9.2f ms capture, %.2f ms restore\n", "10,000 solids, 2,000 joints",
            counter[c, "capture_us"] / 1000, counter[c, "restore_us"] / 1000
        m = "BM_HistoryMemory"
        printf "%-34s %9.1f MB in %d states\n", "10 s of the shipped scene",
            counter[m, "history_MiB"] * 1.048576, counter[m, "states"]
    } else {
        print "not run (the programs were not built)"
    }

    print ""
    print "8. Step statistics and contact recording: time per step with and without, stepped alternately"
    printf "%-34s %12s %12s %8s %10s %8s\n", "", "with", "without", "ratio", "ratio cv", "drift"
    split("BM_StatisticsCost BM_ContactRecordingCost", names, " ")
    split("statistics|contact recording", labels, "|")
    split("0 125 1000", sizes, " ")
    split("shipped scene|pile of 125|pile of 1000", sizeLabels, "|")
    for (i = 1; i <= 2; ++i) {
        for (j = 1; j <= 3; ++j) {
            k = names[i] "/" sizes[j]
            if (!(k in us)) continue
            rcv = "-"
            if (counterMean[k, "ratio"] > 0) {
                rcv = sprintf("%.1f%%", 100 * counterDev[k, "ratio"] / counterMean[k, "ratio"])
            }
            printf "%-34s %12s %12s %8.3f %10s %8g\n", labels[i] ", " sizeLabels[j],
                fmt(counter[k, "on_us"]), fmt(counter[k, "off_us"]), counter[k, "ratio"], rcv,
                counter[k, "drift"]
        }
    }

    print ""
    print "9. Engines: time per step through pelk on ODE and on Bullet, both stepped alternately"
    printf "%-22s %12s %12s %9s\n", "", "ODE", "Bullet", "speedup"
    split("125 1000 4000", sizes, " ")
    for (i = 1; i <= 3; ++i) {
        k = "BM_EnginePile/" sizes[i]
        if (!(k in us)) continue
        printf "%-22s %12s %12s %9.2f\n", "pile of " sizes[i], fmt(counter[k, "ode_us"]),
            fmt(counter[k, "bullet_us"]), counter[k, "speedup"]
    }
    k = "BM_EngineScene"
    if (k in us) {
        printf "%-22s %12s %12s %9.2f\n", "shipped scene", fmt(counter[k, "ode_us"]),
            fmt(counter[k, "bullet_us"]), counter[k, "speedup"]
    }
    printf "%-8s %12s %14s %8s %12s %10s\n", "N", "pelk Bullet", "direct Bullet", "ratio", "ratio cv",
        "drift"
    for (i = 1; i <= 3; ++i) {
        k = "BM_BulletOverhead/" sizes[i]
        if (!(k in us)) continue
        rcv = "-"
        if (counterMean[k, "ratio"] > 0) {
            rcv = sprintf("%.1f%%", 100 * counterDev[k, "ratio"] / counterMean[k, "ratio"])
        }
        printf "%-8s %12s %14s %8.3f %12s %10g\n", sizes[i], fmt(counter[k, "bullet_us"]),
            fmt(counter[k, "direct_us"]), counter[k, "ratio"], rcv, counter[k, "drift"]
    }

    print ""
    print "10. Threads: a falling pile on ODE, wall time per step on 1 thread and on 2, stepped alternately;"
    print "    speed-up of the whole step and of each part (Bullet here has no task scheduler: one thread)"
    printf "%-10s %12s %12s %8s %10s %8s %8s %8s\n", "N", "1 thread", "2 threads", "speedup",
        "collision", "solver", "layer", "drift"
    split("125 1000 4000", sizes, " ")
    for (i = 1; i <= 3; ++i) {
        k = "BM_ThreadsPile/" sizes[i] "/2"
        if (!(k in us)) continue
        printf "%-10s %12s %12s %8.2f %10.2f %8.2f %8.2f %8g\n", sizes[i], fmt(counter[k, "one_us"]),
            fmt(counter[k, "many_us"]), counter[k, "speedup"], counter[k, "collision_speedup"],
            counter[k, "solver_speedup"], counter[k, "layer_speedup"], counter[k, "drift"]
    }

    print ""
    print "11. Piles that come to rest: a toppled pile dropped at the programs' settings, after 20 simulated s;"
    print "    cost of a settled step (the last second) against a falling one, in thread CPU time"
    printf "%-8s %-7s %9s %12s %12s %12s %8s\n", "N", "engine", "asleep", "mean speed",
        "falling", "settled", "ratio"
    split("1000 2000 8000", sizes, " ")
    split("0 1", engines, " ")
    for (i = 1; i <= 3; ++i) {
        for (e = 1; e <= 2; ++e) {
            k = "BM_PileRest/" sizes[i] "/" engines[e] "/iterations:1"
            if (!((k, "asleep_pct") in counter)) continue
            printf "%-8s %-7s %8.1f%% %10.3f m/s %12s %12s %8.3f\n", sizes[i],
                engines[e] == 0 ? "ode" : "bullet", counter[k, "asleep_pct"],
                counter[k, "mean_speed"], fmt(counter[k, "falling_us"]),
                fmt(counter[k, "settled_us"]), counter[k, "settled_ratio"]
        }
    }
}
