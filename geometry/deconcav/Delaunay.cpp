#include "geometry/deconcav/Delaunay.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <exception>
#include <new>
#include <fstream>
#include <iomanip>
#include <iostream>

#include "geometry/DiagnosticLog.h"

namespace tpp {

namespace {

// Exact predicates: orientation and in-circle tests never go wrong on
// nearly degenerate input. No construction is needed, since no vertex is
// ever added: crossing or overlapping constraints are refused (CGAL throws)
// instead of being split at new intersection points.
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
// Vertex info: the input position of the point that made the vertex.
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<int, Kernel>;
// Face info: the position in the triangle walk, -1 for infinite faces.
using FaceBase = CGAL::Triangulation_face_base_with_info_2<
    int, Kernel, CGAL::Constrained_triangulation_face_base_2<Kernel>>;
using Tds = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds,
                                                       CGAL::No_constraint_intersection_tag>;
using VertexHandle = Cdt::Vertex_handle;
using FaceHandle = Cdt::Face_handle;

struct Switches {
    bool constrained = false;  // p
    bool zeroBased = false;    // z
    bool jettison = false;     // j
    bool quiet = false;        // Q
};

Switches parseSwitches(const std::string& s) {
    Switches sw;
    for (char ch : s) {
        switch (ch) {
            case 'p': sw.constrained = true; break;
            case 'z': sw.zeroBased = true; break;
            case 'j': sw.jettison = true; break;
            case 'Q': sw.quiet = true; break;
            // c encloses the hull with segments and v asks for a Voronoi
            // diagram: neither changes the triangles made here.
            default: break;
        }
    }
    return sw;
}

void reportFailure(const char* what) {
    geom::diagnosticLog() << "tpp::Delaunay::Triangulate failed: " << what << std::endl;
}

}  // namespace

struct Delaunay::Mesh {
    Cdt cdt;
    std::vector<VertexHandle> handle;  // per input point; coinciding points share one
    std::vector<int> number;           // per input point; -1 when it takes no number
    std::vector<FaceHandle> faces;     // finite faces in walk order
    int first = 0;
    int hull = 0;
    int numbered = 0;

    int id(VertexHandle v) const { return number[v->info()] - first; }
};

Delaunay::Delaunay(const std::vector<Point>& pts) : points(pts) {}

Delaunay::~Delaunay() = default;

bool Delaunay::Triangulate(std::string& switches) {
    mesh.reset();
    triangulated = false;
    const Switches sw = parseSwitches(switches);
    try {
        const int n = static_cast<int>(points.size());
        if (n < 3) {
            reportFailure("fewer than three points");
            return false;
        }
        auto m = std::make_unique<Mesh>();
        m->first = sw.zeroBased ? 0 : 1;
        m->handle.resize(n);
        m->number.assign(n, -1);

        // One point at a time, in input order: a point equal to an earlier
        // vertex comes back as that vertex and adds nothing.
        FaceHandle hint;
        int next = m->first;
        for (int k = 0; k < n; ++k) {
            const std::size_t before = m->cdt.number_of_vertices();
            VertexHandle v = m->cdt.insert(Cdt::Point(points[k].x, points[k].y), hint);
            const bool coincides = m->cdt.number_of_vertices() == before;
            if (!coincides) v->info() = k;
            m->handle[k] = v;
            if (!(coincides && sw.jettison)) m->number[k] = next++;
            hint = v->face();
        }
        m->numbered = next - m->first;

        if (sw.constrained) {
            for (int i = 0; i < n; ++i) {
                VertexHandle a = m->handle[i];
                VertexHandle b = m->handle[(i + 1) % n];
                if (a != b) m->cdt.insert_constraint(a, b);
            }
        }
        if (m->cdt.dimension() < 2) {
            reportFailure("the points span no triangle");
            return false;
        }

        for (auto f = m->cdt.all_faces_begin(); f != m->cdt.all_faces_end(); ++f) {
            if (m->cdt.is_infinite(f)) {
                f->info() = -1;
                ++m->hull;
            } else {
                f->info() = static_cast<int>(m->faces.size());
                m->faces.push_back(f);
            }
        }
        mesh = std::move(m);
        triangulated = true;
        if (!sw.quiet) {
            geom::diagnosticLog() << "Delaunay: " << nvertices() << " vertices, " << ntriangles()
                      << " triangles, " << nedges() << " edges" << std::endl;
        }
        return true;
    } catch (const Cdt::Intersection_of_constraints_exception&) {
        reportFailure("sides of the polygon cross or overlap");
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing about the polygon: the caller
        // must not take it for a bad one.
        throw;
    } catch (const std::exception& e) {
        reportFailure(e.what());
    } catch (...) {
        reportFailure("unknown error");
    }
    return false;
}

// --- vertex walk ---

Delaunay::vIterator::vIterator(Delaunay* d) : owner(d), vertex(-1) {
    if (d->triangulated) {
        vertex = 0;
        if (d->mesh->number[0] < 0) ++*this;
    }
}

const Delaunay::Point& Delaunay::vIterator::operator*() const {
    return owner->points[vertex];
}

Delaunay::vIterator& Delaunay::vIterator::operator++() {
    const std::vector<int>& number = owner->mesh->number;
    const int n = static_cast<int>(number.size());
    do {
        ++vertex;
    } while (vertex < n && number[vertex] < 0);
    if (vertex >= n) vertex = -1;
    return *this;
}

Delaunay::vIterator Delaunay::vend() {
    return vIterator(this, -1);
}

int Delaunay::vertexId(const vIterator& it) const {
    return mesh->number[it.vertex];
}

// --- triangle walk ---

Delaunay::fIterator::fIterator(Delaunay* d)
    : owner(d), triangle(d->triangulated ? 0 : -1), orient(0) {}

Delaunay::fIterator& Delaunay::fIterator::operator++() {
    if (triangle >= 0 && ++triangle >= static_cast<int>(owner->mesh->faces.size())) triangle = -1;
    return *this;
}

Delaunay::fIterator Delaunay::fend() {
    return fIterator(this, -1, 0);
}

int Delaunay::corner(const fIterator& it, int k) const {
    const FaceHandle f = mesh->faces[it.triangle];
    return mesh->id(f->vertex((it.orient + k) % 3));
}

int Delaunay::Org(const fIterator& it) const { return corner(it, 0); }
int Delaunay::Dest(const fIterator& it) const { return corner(it, 1); }
int Delaunay::Apex(const fIterator& it) const { return corner(it, 2); }

int Delaunay::Sym(const fIterator& it, char i) const {
    const int o = (i % 3 + 3) % 3;
    const FaceHandle f = mesh->faces[it.triangle];
    const int opposite = (o + 2) % 3;  // CGAL numbers an edge by its opposite corner
    const FaceHandle nb = f->neighbor(opposite);
    if (mesh->cdt.is_infinite(nb)) return -1;
    return mesh->id(nb->vertex(mesh->cdt.mirror_index(f, opposite)));
}

Delaunay::fIterator Delaunay::Sym(const fIterator& it) {
    const FaceHandle f = mesh->faces[it.triangle];
    const FaceHandle nb = f->neighbor((it.orient + 2) % 3);
    if (mesh->cdt.is_infinite(nb)) return fend();
    // The shared edge runs the other way in the neighbour: its origin is our
    // destination, and its apex is the corner opposite the shared edge.
    const int apex = nb->index(f);
    return fIterator(this, nb->info(), (apex + 1) % 3);
}

double Delaunay::area(const fIterator& it) const {
    const FaceHandle f = mesh->faces[it.triangle];
    const Point& O = points[f->vertex(it.orient)->info()];
    const Point& D = points[f->vertex((it.orient + 1) % 3)->info()];
    const Point& A = points[f->vertex((it.orient + 2) % 3)->info()];
    return 0.5 * ((O.x - D.x) * (D.y - A.y) - (O.y - D.y) * (D.x - A.x));
}

Delaunay::fIterator Delaunay::locate(int vertex) {
    if (triangulated && vertex >= 0 && vertex < static_cast<int>(points.size())) {
        // On the hull, the triangle that comes last counterclockwise about
        // the vertex (its edge from Org to Apex is a hull edge).
        const VertexHandle v = mesh->handle[vertex];
        Cdt::Face_circulator fc = mesh->cdt.incident_faces(v);
        const Cdt::Face_circulator done = fc;
        int found = -1;
        int orient = 0;
        do {
            if (mesh->cdt.is_infinite(fc)) continue;
            found = fc->info();
            orient = fc->index(v);
            if (mesh->cdt.is_infinite(fc->neighbor((orient + 1) % 3))) break;
        } while (++fc != done);
        if (found >= 0) return fIterator(this, found, orient);
    }
    geom::diagnosticLog() << "Something went wrong in point location" << std::endl;
    return fend();
}

// The located triangle first, then counterclockwise about the vertex until
// the turn closes. A vertex on the hull cannot be circled: the result then
// restarts with the located triangle and goes clockwise up to the hull.
void Delaunay::trianglesAroundVertex(int vertex, std::vector<int>& out) {
    out.clear();
    const fIterator start = locate(vertex);
    if (start == fend()) return;
    const int firstDest = Dest(start);
    const int firstApex = Apex(start);
    out.insert(out.end(), {vertex, firstDest, firstApex});
    if (firstApex == firstDest) return;

    const VertexHandle v = mesh->faces[start.triangle]->vertex(start.orient);
    const std::size_t limit = mesh->faces.size();
    // Step into the neighbour across the edge (v, corner k of the current
    // orientation) and orient it on v.
    auto turn = [&](fIterator t, int k) {
        const FaceHandle nb = mesh->faces[t.triangle]->neighbor((t.orient + k) % 3);
        if (mesh->cdt.is_infinite(nb)) return fend();
        return fIterator(this, nb->info(), nb->index(v));
    };

    fIterator t = start;
    for (std::size_t steps = 0; steps < limit; ++steps) {
        t = turn(t, 1);  // across Org-Apex: counterclockwise
        if (t == fend()) break;
        out.insert(out.end(), {Org(t), Dest(t), Apex(t)});
        if (Apex(t) == firstDest) return;
    }
    if (t != fend()) return;

    out.clear();
    out.insert(out.end(), {vertex, firstDest, firstApex});
    t = start;
    for (std::size_t steps = 0; steps < limit; ++steps) {
        t = turn(t, 2);  // across Org-Dest: clockwise
        if (t == fend()) return;
        out.insert(out.end(), {Org(t), Dest(t), Apex(t)});
        if (Dest(t) == firstApex) return;
    }
}

int Delaunay::nedges() const {
    return triangulated ? (3 * ntriangles() + hull_size()) / 2 : 0;
}

int Delaunay::ntriangles() const {
    return triangulated ? static_cast<int>(mesh->faces.size()) : 0;
}

int Delaunay::nvertices() const {
    return triangulated ? mesh->numbered : 0;
}

int Delaunay::hull_size() const {
    return triangulated ? mesh->hull : 0;
}

bool Delaunay::writeoff(std::string& fileName) {
    if (!triangulated) {
        std::cerr << "FATAL: Write called before triangulation" << std::endl;
        return false;
    }
    std::ofstream os(fileName);
    if (!os) {
        std::cerr << "tpp::Delaunay::writeoff: cannot create " << fileName << std::endl;
        return false;
    }
    os << "OFF\n" << nvertices() << ' ' << ntriangles() << ' ' << nedges() << '\n';
    os << std::setprecision(17);
    for (vIterator it(this); it != vend(); ++it) os << (*it).x << ' ' << (*it).y << " 0\n";
    for (fIterator it(this); it != fend(); ++it)
        os << "3 " << Org(it) << ' ' << Dest(it) << ' ' << Apex(it) << '\n';
    os << "# constrained Delaunay triangulation\n";
    os.flush();
    if (!os) {
        std::cerr << "tpp::Delaunay::writeoff: cannot write " << fileName << std::endl;
        return false;
    }
    return true;
}

}  // namespace tpp
